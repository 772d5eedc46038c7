// The data file's watch on Linux: inotify on the file's directory, for the
// name (a sync tool or an editor renaming a new file over it, a removal, a
// file made again, a write in place), on the directory at the end of its
// links when that is another one, and on the file itself (a write through
// another of its names). Events
// on other names in the directory, the program's own temporaries among
// them, are no activity. Without inotify (or with too few watches left) the
// watch has no descriptor and the list is merged at the save only. Its
// calls go through the fault hook ("inotify_init1", "inotify_add_watch",
// "inotify_rm_watch", "realpath", "read", "close"), so a test can fail any
// of them.
#pragma once

#include <string>
#include <vector>

#include "platform/core/list_watch.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/fault_hook.h"

namespace vemo {

class InotifyListWatch final : public ListWatch {
 public:
  explicit InotifyListWatch(const std::string& data_file, FaultHook fault = {});
  // The same for a data file whose place at the end of its links the
  // caller has just found (the instance lock's): the first watch takes
  // that one; a watch resumed later looks again.
  InotifyListWatch(const std::string& data_file, const std::string& real_data_file,
                   FaultHook fault = {});
  InotifyListWatch(const InotifyListWatch&) = delete;
  InotifyListWatch& operator=(const InotifyListWatch&) = delete;

  int descriptor() const override { return fd_.get(); }
  bool TakeActivity() override;
  void Suspend() override;
  void Resume() override;

 private:
  InotifyListWatch(const std::string& data_file, const std::string* real_data_file,
                   FaultHook fault);
  // Watches the name, the name at the end of its links (looked up when
  // not given) and the file.
  void Watch(const std::string* real_data_file = nullptr);
  // Watches the file the name holds now; after a rename-over that is
  // another file.
  void WatchFile();

  // A directory watched for one name in it.
  struct NameWatch {
    int watch;
    std::string name;
  };
  void WatchName(const std::string& path);

  FaultHook fault_;  // before the descriptor, which closes through it
  std::string path_;
  Descriptor fd_{-1, fault_};
  std::vector<NameWatch> names_;
  int file_watch_ = -1;
};

}  // namespace vemo
