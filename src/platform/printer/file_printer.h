// A printer that appends the page bytes to a file. It is ready when the
// file opens for append; a failed write reports the status its errno maps
// to (a file over its size limit or a full disk is out of paper, a FIFO
// whose reader went away an I/O error).
//
// The file may be a FIFO that another program reads. It is opened without
// waiting: a FIFO nobody reads is a busy printer (0x10) instead of a hang,
// and a reader that stops reading gets a bounded wait per byte, then the
// byte times out.
//
// In a directory shared by all users (/tmp), another user's link or file
// under the printer file's name is refused, as for the data file: the
// printer is not ready (0x08) and the reason says why.
//
// A close that fails at the end of the page makes the page a failed one.
//
// Its calls go through the fault hook ("open", "write", "poll", "close"
// and the link checks' "lstat", "stat", "readlink", "fstat").
#pragma once

#include <string>

#include "platform/core/printer_port.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/fault_hook.h"

namespace vemo {

class FilePrinter final : public PrinterPort {
 public:
  static constexpr int kBusyTimeoutMs = 1000;

  explicit FilePrinter(std::string path, int busy_timeout_ms = kBusyTimeoutMs, FaultHook fault = {})
      : fault_(std::move(fault)), path_(std::move(path)), busy_timeout_ms_(busy_timeout_ms) {}
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override;
  std::uint8_t PageStatus() const override { return page_status_; }
  std::string StatusReason() const override { return reason_; }

 private:
  // Opens the file afresh; returns 0 or the errno of the attempt.
  int Open();
  // Sets fd_ and returns 0, or returns the errno of the open; throws when
  // the link rule refuses the path.
  int OpenByTheLinkRule();
  // Waits until the reader of a full FIFO makes room, at most until the
  // deadline; false when the time ran out.
  bool WaitForRoom(std::int64_t deadline_ms) const;

  FaultHook fault_;  // before the descriptor, which closes through it
  std::string path_;
  int busy_timeout_ms_;
  Descriptor fd_{-1, fault_};
  std::string reason_;
  std::uint8_t page_status_ = printer_status::kReady;
};

}  // namespace vemo
