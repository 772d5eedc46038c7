#include "platform/posix/files/inotify_list_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/posix/file_paths.h"

namespace vemo {
namespace {

// The directories are watched for the list's name only: a file that comes
// or goes under it. Writes are the file's own watch's: a directory watch
// would also wake for every write to the files beside the list (a log
// written next to it, or a tracer's log of vemo's own calls, which then
// wakes it for ever).
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF;

}  // namespace

InotifyListWatch::InotifyListWatch(const std::string& data_file) : path_(data_file) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  WatchName(data_file);
  std::vector<char> real(PATH_MAX + 1);
  if (::realpath(data_file.c_str(), real.data()) != nullptr) WatchName(real.data());
  if (names_.empty()) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  WatchFile();
}

void InotifyListWatch::WatchName(const std::string& path) {
  const int watch = ::inotify_add_watch(fd_, DirectoryOf(path).c_str(),
                                        kNameEvents | IN_ONLYDIR | IN_EXCL_UNLINK);
  if (watch < 0) return;
  for (const NameWatch& known : names_)
    if (known.watch == watch && known.name == BaseOf(path)) return;  // the same place
  names_.push_back({watch, BaseOf(path)});
}

InotifyListWatch::~InotifyListWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void InotifyListWatch::WatchFile() {
  // The same file again gives the same watch back; another one replaces it
  // (the old file's watch goes when that file does).
  const int watch = ::inotify_add_watch(fd_, path_.c_str(), kFileEvents);
  if (watch >= 0) file_watch_ = watch;
}

bool InotifyListWatch::TakeActivity() {
  if (fd_ < 0) return false;
  bool activity = false;
  bool renamed_in = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: all taken
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        activity = renamed_in = true;  // events were lost: anything may have happened
        continue;
      }
      if (event.wd == file_watch_ && (event.mask & kFileEvents)) activity = true;
      if (event.len == 0) continue;
      for (const NameWatch& watched : names_) {
        if (event.wd != watched.watch || watched.name != name) continue;
        activity = true;
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) renamed_in = true;
      }
    }
  }
  if (renamed_in) WatchFile();
  return activity;
}

}  // namespace vemo
