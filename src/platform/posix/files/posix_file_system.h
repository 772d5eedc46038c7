// The real files.
//
// A load opens the path through the kernel, which follows its links, after
// RefuseOtherUsersLinks has turned away a link planted by another user in a
// shared directory; it then remembers where the file really is (its
// directory's absolute path and its name there) and which file it was.
//
// A save writes there, through a descriptor of that directory, never
// through the path's links again: a link swapped in meanwhile is refused,
// not followed, and a directory removed and made again at the same place is
// written into. A file with one name is replaced atomically (a temporary
// file beside it, written, fsync'd, given the old file's owner, group, mode
// and extended attributes, and renamed over it). A file with more than one
// name, or one whose group or attributes a new file could not get, is
// written in place after a copy of its old bytes is made safe beside it, so
// every name sees the new entries. Reads and saves refuse anything that is
// not a regular file, a dangling link and a file larger than any task list.
// Reports name the file and its directory.
//
// Every call of a load's and a save's steps goes through SystemCall
// (platform/posix/system_call.h) and its fault hook, by the call's own name
// ("openat", "fstat", "write"), so a test can make the n-th call of a name
// fail with a chosen errno: the walk that refuses other users' links
// (link_checks.h) and the look-ups of where a file really is ("realpath",
// "readlink") among them. Only the look-ups that find the words of a
// report (the directory a report names, a dangling link's target) call the
// system directly.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/file_system.h"
#include "platform/posix/fault_hook.h"

namespace vemo {

class PosixFileSystem final : public FileSystem {
 public:
  using FaultHook = vemo::FaultHook;

  // No task list comes near this; a larger file is refused before it is
  // read, so a huge or sparse file never takes the machine's memory.
  static constexpr std::int64_t kMaxDataFileBytes = std::int64_t{64} * 1024 * 1024;

  std::string ReadFile(const std::string& path) override;
  std::unique_ptr<FileReader> OpenFile(const std::string& path) override;
  using FileSystem::ReplaceFile;
  void ReplaceFile(const std::string& path, const BytePieces& pieces) override;
  // written runs before the new file's fsync; a file written in place runs
  // it after.
  void ReplaceFileMeanwhile(const std::string& path, const BytePieces& pieces,
                            const std::function<void()>& written) override;
  // The file to be replaced is given to watch (on a descriptor of its own,
  // posix/files/replaced_file_reader.h) before the new one's fsync; the
  // name is checked to hold it still (the same file, size and time of
  // change) before watch is asked, right before the rename.
  bool ReplaceFileWatched(const std::string& path, const BytePieces& pieces,
                          ReplaceWatch& watch) override;
  void ReplaceFileBeside(const std::string& data_file, const std::string& path,
                         std::string_view bytes) override;
  bool ChangedOnDisk(const std::string& path) override;
  using FileSystem::KeepElsewhere;
  std::string KeepElsewhere(const std::string& path, const BytePieces& pieces) override;
  // The guard of posix/files/write_guard.h.
  std::unique_ptr<WriteGuard> GuardWrites(const std::string& path) override;

  // The call names are the system calls' own ("open", "openat", "fstat",
  // "read", "write", "writev" for the data file's own bytes, "lstat",
  // "realpath", ...), "mkstemp" for the open that
  // makes a temporary file and "access" for faccessat.
  void SetFaultHook(FaultHook hook) { fault_ = std::move(hook); }
  // Told the path of each file opened to be read, and of each one a save
  // has made or replaced once its bytes are there: the list's own lock
  // follows the list to a new file, another program's or this one's.
  void SetOnFileSeen(std::function<void(const std::string& path)> seen) {
    on_file_seen_ = std::move(seen);
  }

 private:
  // Where a path's file really is, and the file it was when last read or
  // written.
  struct Known {
    std::string directory;  // absolute, every link resolved
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    // Whether st is this file as it was seen: the same file, size and time
    // of change.
    bool Holds(const struct stat& st) const {
      return st.st_dev == device && st.st_ino == inode && st.st_size == size &&
             st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec;
    }
  };

  class Reader;

  Known Locate(const std::string& path) const;
  // ReplaceFileMeanwhile with written, or ReplaceFileWatched with watch.
  bool Replace(const std::string& path, const BytePieces& pieces,
               const std::function<void()>& written, ReplaceWatch* watch);
  // Whether the file last read or written under path has this status.
  bool IsKnownAs(const std::string& path, const struct stat& st) const;
  void Remember(const std::string& path, Known where, int dir_fd);

  FaultHook fault_;
  std::function<void(const std::string& path)> on_file_seen_;
  std::map<std::string, Known> known_;
};

}  // namespace vemo
