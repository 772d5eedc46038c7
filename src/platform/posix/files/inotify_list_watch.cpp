#include "platform/posix/files/inotify_list_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/posix/file_paths.h"
#include "platform/posix/system_call.h"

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

InotifyListWatch::InotifyListWatch(const std::string& data_file, FaultHook fault)
    : InotifyListWatch(data_file, static_cast<const std::string*>(nullptr), std::move(fault)) {}

InotifyListWatch::InotifyListWatch(const std::string& data_file, const std::string& real_data_file,
                                   FaultHook fault)
    : InotifyListWatch(data_file, &real_data_file, std::move(fault)) {}

InotifyListWatch::InotifyListWatch(const std::string& data_file, const std::string* real_data_file,
                                   FaultHook fault)
    : fault_(std::move(fault)), path_(data_file) {
  fd_.Reset(SystemCall(fault_, "inotify_init1", [] {
              return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            }).value());
  if (!fd_.valid()) return;
  Watch(real_data_file);
  if (names_.empty()) fd_.Close();
}

void InotifyListWatch::Watch(const std::string* real_data_file) {
  WatchName(path_);
  if (real_data_file != nullptr)
    WatchName(*real_data_file);
  else if (const std::optional<std::string> real = RealPath(path_, fault_))
    WatchName(*real);
  if (!names_.empty()) WatchFile();
}

// The watches go one by one; the kernel lets each go in the background, long
// before the descriptor closes. Two names in one directory share a watch,
// which goes once.
void InotifyListWatch::Suspend() {
  if (!fd_.valid()) return;
  std::vector<int> watches;
  for (const NameWatch& watched : names_) watches.push_back(watched.watch);
  if (file_watch_ >= 0) watches.push_back(file_watch_);
  std::sort(watches.begin(), watches.end());
  watches.erase(std::unique(watches.begin(), watches.end()), watches.end());
  for (const int watch : watches)
    SystemCall(fault_, "inotify_rm_watch", [&] { return ::inotify_rm_watch(fd_.get(), watch); });
  names_.clear();
  file_watch_ = -1;
}

void InotifyListWatch::Resume() {
  if (fd_.valid() && names_.empty()) Watch();
}

void InotifyListWatch::WatchName(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const auto added = SystemCall(fault_, "inotify_add_watch", [&] {
    return ::inotify_add_watch(fd_.get(), directory.c_str(),
                               kNameEvents | IN_ONLYDIR | IN_EXCL_UNLINK);
  });
  if (!added.ok()) return;
  const int watch = added.value();
  for (const NameWatch& known : names_)
    if (known.watch == watch && known.name == BaseOf(path)) return;  // the same place
  names_.push_back({watch, BaseOf(path)});
}

void InotifyListWatch::WatchFile() {
  // The same file again gives the same watch back; another one replaces it
  // (the old file's watch goes when that file does).
  const auto added = SystemCall(fault_, "inotify_add_watch", [&] {
    return ::inotify_add_watch(fd_.get(), path_.c_str(), kFileEvents);
  });
  if (added.ok()) file_watch_ = added.value();
}

bool InotifyListWatch::TakeActivity() {
  if (!fd_.valid()) return false;
  bool activity = false;
  bool renamed_in = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const auto got = SystemCall(
        fault_, "read", [&] { return ::read(fd_.get(), buffer, sizeof buffer); },
        OnInterrupt::kRetry);
    if (!got.ok() || got.value() == 0) break;  // EAGAIN: all taken
    const ssize_t n = got.value();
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
