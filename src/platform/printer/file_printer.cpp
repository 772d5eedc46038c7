#include "platform/printer/file_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/posix/files/link_checks.h"
#include "platform/posix/system_call.h"
#include "platform/posix/system_clock.h"
#include "platform/printer/status_mapping.h"

namespace vemo {

int FilePrinter::Open() {
  fd_.Close();
  int err = 0;
  try {
    err = OpenByTheLinkRule();
  } catch (const PlatformError& refused) {
    fd_.Close();
    reason_ = "cannot open file:" + path_ + ": " + refused.detail();
    return EACCES;
  }
  if (err != 0) {
    reason_ = err == ENXIO ? "file:" + path_ + " is a FIFO that nobody reads"
                           : "cannot open file:" + path_ + ": " + std::strerror(err);
    return err;
  }
  reason_ = "file:" + path_ + " opens for appending";
  return 0;
}

// The page goes where the user meant, not where another user steers it: a
// link or a file of theirs in a directory shared by all users is refused
// (platform/posix/files/link_checks.h), whatever the kernel's own
// protected_* settings are. The file is created only under its own name,
// never at the far end of a link, and a link there is looked at again just
// before it is followed. Non-blocking: opening a FIFO for writing would
// otherwise wait for a reader for ever.
int FilePrinter::OpenByTheLinkRule() {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  RefuseOtherUsersLinks(path_, fault_);
  auto opened = SystemCall(
      fault_, "open", [&] { return ::open(path_.c_str(), kFlags | O_CREAT | O_NOFOLLOW, 0644); });
  if (opened.error() == ELOOP) {
    RefuseOtherUsersLinks(path_, fault_);
    opened = SystemCall(fault_, "open", [&] { return ::open(path_.c_str(), kFlags); });
  }
  if (!opened.ok()) return opened.error();
  fd_.Reset(opened.value());
  RefuseOtherUsersFile(fd_.get(), path_, fault_);
  return 0;
}

// Each F3 asks for the status first, so each page starts on a fresh open:
// a file that was moved or removed meanwhile is created again.
std::uint8_t FilePrinter::Status() {
  const int err = Open();
  if (err == 0) return printer_status::kReady;
  // A FIFO with no reader yet: busy, as a printer that is still warming up.
  if (err == ENXIO) return printer_status::kSelected;
  return OpenErrnoToStatus(err);
}

std::uint8_t FilePrinter::SendByte(std::uint8_t byte) {
  if (!fd_.valid()) {
    if (const int err = Open()) return OpenErrnoToStatus(err);
  }
  const std::int64_t deadline = MonotonicMs() + busy_timeout_ms_;
  for (;;) {
    const auto written = SystemCall(
        fault_, "write", [&] { return ::write(fd_.get(), &byte, 1); }, OnInterrupt::kRetry);
    if (written.ok() && written.value() == 1) return printer_status::kReady;
    const int err = written.ok() ? EIO : written.error();
    if (err == EAGAIN && WaitForRoom(deadline)) continue;
    // EPIPE: the reader went away. The descriptor stays open, so a new
    // reader of the same FIFO takes the line when it is sent again.
    return WriteErrnoToStatus(err);
  }
}

bool FilePrinter::WaitForRoom(std::int64_t deadline_ms) const {
  for (;;) {
    const std::int64_t left = deadline_ms - MonotonicMs();
    if (left <= 0) return false;
    pollfd pfd{fd_.get(), POLLOUT, 0};
    const auto ready =
        SystemCall(fault_, "poll", [&] { return ::poll(&pfd, 1, static_cast<int>(left)); });
    if (ready.ok()) return ready.value() > 0;  // room, or an error the next write reports
    if (ready.error() != EINTR) return false;
  }
}

// The close is where a file system that writes later (a network file
// system, a quota) tells that the bytes did not go: the page failed.
void FilePrinter::EndOfPage() {
  const int err = fd_.Close();
  page_status_ = err == 0 ? printer_status::kReady : WriteErrnoToStatus(err);
  if (err != 0) reason_ = "file:" + path_ + " did not take the page: " + std::strerror(err);
}

}  // namespace vemo
