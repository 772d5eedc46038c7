// A printer character device of the Linux lp or usblp driver (/dev/lp0,
// /dev/usb/lp0). The status comes from the LPGETSTATUS ioctl, turned into
// the BIOS layout; bytes are written with LPABORT set and without blocking,
// so a printer that is out of paper or off line fails the byte at once
// instead of holding the program for ever, and a busy one fails it as a
// time-out after a short wait. Its calls go through the fault hook
// ("open", "fstat", "ioctl", "write", "close"), the driver's behind the
// LpCalls seam.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/printer_port.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/fault_hook.h"

namespace vemo {

// The driver calls, a seam for tests; each returns -1 with errno set on
// failure, like the system calls behind them.
struct LpCalls {
  std::function<int(int fd, int* reg)> get_status;  // ioctl LPGETSTATUS
  std::function<int(int fd)> set_abort;             // ioctl LPABORT, 1
  std::function<ssize_t(int fd, std::uint8_t byte)> write_byte;
};
LpCalls SystemLpCalls();

class DevicePrinter final : public PrinterPort {
 public:
  static constexpr int kBusyTimeoutMs = 1000;

  explicit DevicePrinter(std::string path, LpCalls calls = SystemLpCalls(),
                         int busy_timeout_ms = kBusyTimeoutMs, FaultHook fault = {});
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override;
  std::string StatusReason() const override { return reason_; }

 private:
  // Opens the device afresh; returns 0 or the status of a failed open.
  std::uint8_t Open();
  std::uint8_t ReadStatus();

  FaultHook fault_;  // before the descriptor, which closes through it
  std::string path_;
  LpCalls calls_;
  int busy_timeout_ms_;
  Descriptor fd_{-1, fault_};
  bool usb_ = false;
  std::string reason_;
};

}  // namespace vemo
