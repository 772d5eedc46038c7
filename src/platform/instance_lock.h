// One vemo per directory. Two programs saving the same data file would each
// overwrite the other's entries, so a second one is turned away before it
// takes the screen.
//
// The lock is an flock on the directory itself, not a lock file: nothing is
// created, nothing is left behind, and the kernel drops the lock when the
// holder dies, so a crashed vemo never blocks the next one. The descriptor
// is close-on-exec, so a printing helper started from vemo never holds it.
#pragma once

#include <string>

namespace vemo {

class InstanceLock {
 public:
  enum class State {
    kHeld,    // this process is the directory's vemo
    kInUse,   // another process holds the lock
    kNoLock,  // the directory cannot be locked here (unreadable, or the file
              // system has no locks); the program runs without the guard
  };

  // Tries once, without waiting, to lock the directory.
  explicit InstanceLock(const std::string& directory);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // The errno of the failed open or lock when state() is kNoLock.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::kNoLock;
  int error_ = 0;
};

// The current directory as an absolute path, for reports; "." when unknown.
std::string CurrentDirectory();

}  // namespace vemo
