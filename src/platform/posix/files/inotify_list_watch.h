// The data file's watch on Linux: inotify on the file's directory, for the
// name (a sync tool or an editor renaming a new file over it, a removal, a
// file made again, a write in place), on the directory at the end of its
// links when that is another one, and on the file itself (a write through
// another of its names). Events
// on other names in the directory, the program's own temporaries among
// them, are no activity. Without inotify (or with too few watches left) the
// watch has no descriptor and the list is merged at the save only.
#pragma once

#include <string>
#include <vector>

#include "platform/core/list_watch.h"

namespace vemo {

class InotifyListWatch final : public ListWatch {
 public:
  explicit InotifyListWatch(const std::string& data_file);
  ~InotifyListWatch() override;
  InotifyListWatch(const InotifyListWatch&) = delete;
  InotifyListWatch& operator=(const InotifyListWatch&) = delete;

  int descriptor() const override { return fd_; }
  bool TakeActivity() override;

 private:
  // Watches the file the name holds now; after a rename-over that is
  // another file.
  void WatchFile();

  // A directory watched for one name in it.
  struct NameWatch {
    int watch;
    std::string name;
  };
  void WatchName(const std::string& path);

  std::string path_;
  int fd_ = -1;
  std::vector<NameWatch> names_;
  int file_watch_ = -1;
};

}  // namespace vemo
