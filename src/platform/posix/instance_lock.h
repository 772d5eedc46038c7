// One vemo per task list. Two programs saving the same list would each
// overwrite the other's entries, so a second one is turned away before it
// takes the screen, whichever path it reached the list by.
//
// What is guarded is the list, not its directory: the lock is an OFD write
// lock (fcntl) on a small file beside the file that really holds the list,
// .NAME.vemo-lock, at the end of every link. Any path to that place, a
// symbolic link, -f or VEMO_FILE, a bind mount of the directory, opens that
// same lock file. The list's file is locked itself too, for the names it
// has or is given while it runs (hard links), whose lock files are others
// (a read lock on it, which anyone who may read it can take, is not a
// vemo's and does not count). Other lists in the same directory have other
// lock files and run at once.
//
// A write lock needs the file open for writing, and the lock file may be
// written only by those who may write the list (its owner, and the group
// or others when the list lets them write): nobody else can block a list.
// It belongs to the list's owner, so a lock file left by a crash never
// keeps the owner out, and the kernel drops the lock when its holder dies.
// The holder removes the lock file when it ends; a lock taken on a file
// that its holder removed meanwhile is taken again on the new one.
//
// A user who may not write the list (or, for a list not made yet, its
// directory) cannot save, so there is nothing to guard, and the program
// runs without the lock file. A
// lock that cannot be taken otherwise (a link planted where the lock file
// goes, a file system without locks) is a refusal, never a run without the
// guard. The descriptors are close-on-exec, so a printing helper started
// from vemo never holds them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/posix/fault_hook.h"
#include "platform/posix/system_call.h"

namespace vemo {

class InstanceLock {
 public:
  enum class State {
    kHeld,    // this process is the list's vemo
    kInUse,   // another process holds a lock
    kNoLock,  // a lock cannot be taken here; the program must not start
  };

  // kAtOnce takes both locks now. kLookFirst, for a start that is to show
  // its first frame soon: while the list's own lock is held no other vemo
  // can be starting on it, so a lock file that is not there is left for
  // FinishTaking to make (making a file costs more than the rest).
  enum class Taking { kAtOnce, kLookFirst };

  // Tries once, without waiting, to lock for the data file at this path.
  // Its calls go through the fault hook, so a test can fail any of them.
  explicit InstanceLock(const std::string& data_file, FaultHook fault = {});
  InstanceLock(const std::string& data_file, Taking taking, FaultHook fault = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // Makes and locks the lock file that a kLookFirst left to be made; true
  // when the lock is held then (or nothing was left), false with state()
  // and Report() saying why: a vemo that started meanwhile by another way
  // to the list holds it, or the file cannot be made.
  bool FinishTaking();
  // Each time the list is read or saved: when the file at its place is
  // another one now (the list made at the start, a save's new file or
  // another program's), the list's own lock moves to it, so that a hard
  // link made to it later meets this lock too. False when that file cannot be locked (a
  // vemo on a hard link made in between holds it); the lock on the file
  // before stays then.
  bool FollowDataFile();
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
  // The same, decided from the names of directory() as the caller listed
  // them, for a start that lists the directory once for every scan.
  void RemoveStaleSaveTemporaries(const std::vector<std::string>& names) const;

  // Where the list really is, as found for the lock: the directory at the
  // end of the links (a bare O_PATH descriptor, open while the lock is;
  // -1 when none could be opened), the list's name in it, and the two as
  // one path. Found once, for everything the start does beside the list.
  int directory() const { return dir_.get(); }
  const std::string& real_name() const { return real_name_; }
  std::string RealDataFile() const;

 private:
  bool Locate();
  bool OpenDirectory();
  bool MayWriteDirectory() const;
  bool LockBeside(bool may_create);
  int LockDataFile();
  // Records why the lock is not held; a lock that another holds is the only
  // kInUse, any other failure (an EACCES from an open, say) a refusal.
  bool Fail(int err, const std::string& place, State state = State::kNoLock);
  SystemCallResult<int> OpenLockFile(bool may_create, bool& created) const;
  // The directory's real path, with `name` in it when one is given.
  std::string PlaceOf(const std::string& name) const;

  FaultHook fault_;  // before the descriptors, which close through it
  Descriptor dir_{-1, fault_};
  Descriptor lock_file_{-1, fault_};       // when one is held
  Descriptor data_file_lock_{-1, fault_};  // the data file's own, when locked
  State state_ = State::kHeld;
  bool lock_file_due_ = false;  // left by kLookFirst for FinishTaking
  bool list_exists_ = false;
  struct stat list_ {};  // at the end of the links, when it exists
  int error_ = 0;
  std::string data_file_;
  std::string directory_;  // as given, or a link's end's own
  std::string real_name_;
  mutable std::string real_data_file_;  // RealDataFile()'s answer, once asked
  std::string lock_name_;
  std::string place_;
};

// The current directory as an absolute path, for reports; "." when unknown.
std::string CurrentDirectory();

}  // namespace vemo
