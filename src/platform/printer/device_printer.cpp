#include "platform/printer/device_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/posix/system_call.h"
#include "platform/printer/status_mapping.h"

namespace vemo {

namespace {
constexpr unsigned kUsbLpMajor = 180;
constexpr int kBusyPollMs = 10;

void SleepMs(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool IsUsbPrinter(int fd, const std::string& path, const FaultHook& fault) {
  struct stat st {};
  if (SystemCall(fault, "fstat", [&] { return ::fstat(fd, &st); }).ok() && S_ISCHR(st.st_mode) &&
      major(st.st_rdev) == kUsbLpMajor)
    return true;
  return path.starts_with("/dev/usb/");
}
}  // namespace

LpCalls SystemLpCalls() {
  return {
      [](int fd, int* reg) { return ::ioctl(fd, LPGETSTATUS, reg); },
      [](int fd) { return ::ioctl(fd, LPABORT, 1); },
      [](int fd, std::uint8_t byte) { return ::write(fd, &byte, 1); },
  };
}

DevicePrinter::DevicePrinter(std::string path, LpCalls calls, int busy_timeout_ms, FaultHook fault)
    : fault_(std::move(fault)),
      path_(std::move(path)),
      calls_(std::move(calls)),
      busy_timeout_ms_(busy_timeout_ms) {}

std::uint8_t DevicePrinter::Open() {
  fd_.Close();
  // Non-blocking: a busy printer answers EAGAIN instead of stalling.
  const auto opened = SystemCall(fault_, "open", [&] {
    return ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (!opened.ok()) {
    reason_ = "cannot open device:" + path_ + ": " + std::strerror(opened.error());
    return OpenErrnoToStatus(opened.error());
  }
  fd_.Reset(opened.value());
  usb_ = IsUsbPrinter(fd_.get(), path_, fault_);
  // Without LPABORT the driver retries a paper-out or off-line printer for ever.
  SystemCall(fault_, "ioctl", [&] { return calls_.set_abort(fd_.get()); });
  return 0;
}

std::uint8_t DevicePrinter::ReadStatus() {
  int reg = 0;  // old usblp versions fill in only one byte
  if (const auto asked =
          SystemCall(fault_, "ioctl", [&] { return calls_.get_status(fd_.get(), &reg); });
      !asked.ok()) {
    reason_ = "device:" + path_ + " answers no printer status: " + std::strerror(asked.error());
    return printer_status::kTimeOut;
  }
  char text[80];
  std::snprintf(text, sizeof text, "the %s driver reports status register 0x%02X",
                usb_ ? "usblp" : "lp", static_cast<unsigned>(reg & 0xFF));
  reason_ = text;
  return usb_ ? UsbStatusToBios(reg) : ParallelStatusToBios(reg);
}

// A fresh open for each page: a printer plugged in or switched on since the
// last F3 is found again.
std::uint8_t DevicePrinter::Status() {
  if (const std::uint8_t failed = Open()) return failed;
  return ReadStatus();
}

std::uint8_t DevicePrinter::SendByte(std::uint8_t byte) {
  if (!fd_.valid()) {
    if (const std::uint8_t failed = Open()) return failed;
  }
  int waited = 0;
  for (;;) {
    const auto written = SystemCall(
        fault_, "write", [&] { return calls_.write_byte(fd_.get(), byte); }, OnInterrupt::kRetry);
    if (written.ok() && written.value() == 1) return printer_status::kReady;
    const int err = written.ok() ? EIO : written.error();
    if (err == EAGAIN && waited < busy_timeout_ms_) {
      SleepMs(kBusyPollMs);
      waited += kBusyPollMs;
      continue;
    }
    // Off line and /ERROR both give EIO: the status tells them apart from
    // paper out, which may show only there.
    if (err == EIO)
      return static_cast<std::uint8_t>((ReadStatus() | printer_status::kIoError) & 0x7F);
    return WriteErrnoToStatus(err);
  }
}

void DevicePrinter::EndOfPage() { fd_.Close(); }

}  // namespace vemo
