// One vemo per data file. Two programs saving the same data file would each
// overwrite the other's entries, so a second one is turned away before it
// takes the screen, whichever path it reached the file by.
//
// The lock is an flock on the directory that really holds the data file
// (the end of its links), and on the directory of the name given when that
// is another one; a file with more than one name is locked itself too.
// Nothing is created, nothing is left behind, and the kernel drops the
// locks when the holder dies, so a crashed vemo never blocks the next one.
// A lock that cannot be taken at all (a directory the user may write but
// not read, a file system without locks) is a refusal, never a run without
// the guard. The descriptors are close-on-exec, so a printing helper
// started from vemo never holds them.
#pragma once

#include <string>
#include <vector>

namespace vemo {

class InstanceLock {
 public:
  enum class State {
    kHeld,    // this process is the data file's vemo
    kInUse,   // another process holds a lock
    kNoLock,  // a lock cannot be taken here; the program must not start
  };

  // Tries once, without waiting, to lock for the data file at this path.
  explicit InstanceLock(const std::string& data_file);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // The errno of the failed open or lock when state() is kNoLock.
  int error() const { return error_; }
  // What could not be locked, or what is in use, for the report.
  const std::string& place() const { return place_; }
  // The report for a state other than kHeld, in plain words.
  std::string Report() const;

  // Removes the temporary files that killed saves left beside the data
  // file: the program's own naming, regular files of this user. Only while
  // the lock is held, so no running save's file is taken away.
  void RemoveStaleSaveTemporaries() const;

 private:
  bool Lock(const std::string& path, bool directory);

  std::vector<int> fds_;
  std::vector<std::pair<unsigned long, unsigned long>> locked_;  // device, inode
  State state_ = State::kHeld;
  int error_ = 0;
  std::string data_file_;
  std::string real_directory_;
  std::string place_;
};

// The current directory as an absolute path, for reports; "." when unknown.
std::string CurrentDirectory();

}  // namespace vemo
