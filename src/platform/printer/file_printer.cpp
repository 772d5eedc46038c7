#include "platform/printer/file_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/printer/status_mapping.h"

namespace vemo {

FilePrinter::~FilePrinter() { Close(); }

std::uint8_t FilePrinter::Open() {
  Close();
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int err = errno;
    reason_ = "cannot open file:" + path_ + ": " + std::strerror(err);
    return OpenErrnoToStatus(err);
  }
  reason_ = "file:" + path_ + " opens for appending";
  return printer_status::kReady;
}

void FilePrinter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Each F3 asks for the status first, so each page starts on a fresh open:
// a file that was moved or removed meanwhile is created again.
std::uint8_t FilePrinter::Status() { return Open(); }

std::uint8_t FilePrinter::SendByte(std::uint8_t byte) {
  if (fd_ < 0) {
    if (const std::uint8_t status = Open(); status != printer_status::kReady) return status;
  }
  for (;;) {
    const ssize_t written = ::write(fd_, &byte, 1);
    if (written == 1) return printer_status::kReady;
    if (written < 0 && errno == EINTR) continue;
    return WriteErrnoToStatus(written < 0 ? errno : EIO);
  }
}

void FilePrinter::EndOfPage() { Close(); }

}  // namespace vemo
