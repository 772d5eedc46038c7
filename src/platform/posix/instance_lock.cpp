#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/posix/directory_names.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/save_temporary_name.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// An OFD write lock on the whole file, without waiting: 0, or the errno.
int WriteLock(int fd, const FaultHook& fault) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return SystemCall(
             fault, "fcntl", [&] { return ::fcntl(fd, F_OFD_SETLK, &whole); }, OnInterrupt::kRetry)
      .error();
}

// Whether the user may write the name in the directory (the effective ids').
bool MayWrite(int dir_fd, const char* name, const FaultHook& fault) {
  return SystemCall(fault, "faccessat", [&] { return ::faccessat(dir_fd, name, W_OK, AT_EACCESS); })
      .ok();
}

bool InUse(int err) { return err == EAGAIN || err == EACCES; }

// The lock file may be opened for writing by exactly those who may write
// the list: its owner's, and the group's or others' when the list lets
// them write. It belongs to the list's owner (the directory's, for a list
// not made yet), so one left by a crash never keeps the owner out.
void GiveLockFile(int fd, mode_t made_with, const struct stat* list, const struct stat& directory,
                  const FaultHook& fault) {
  const struct stat& owner = list != nullptr ? *list : directory;
  const auto give = [&](uid_t uid) {
    return SystemCall(fault, "fchown", [&] { return ::fchown(fd, uid, owner.st_gid); }).ok();
  };
  if (owner.st_uid != ::geteuid() || owner.st_gid != ::getegid()) {
    if (!give(owner.st_uid)) give(static_cast<uid_t>(-1));
  }
  mode_t mode = 0600;
  if (list != nullptr && (list->st_mode & S_IWGRP)) mode |= 0060;
  if (list != nullptr && (list->st_mode & S_IWOTH)) mode |= 0006;
  // Made as 0600 under the usual umask, it mostly has its mode already.
  if ((made_with & 07777) != mode) SystemCall(fault, "fchmod", [&] { return ::fchmod(fd, mode); });
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& data_file, FaultHook fault)
    : InstanceLock(data_file, Taking::kAtOnce, std::move(fault)) {}

InstanceLock::InstanceLock(const std::string& data_file, Taking taking, FaultHook fault)
    : fault_(std::move(fault)), data_file_(data_file) {
  if (!Locate()) return;
  lock_name_ = "." + real_name_ + ".vemo-lock";
  // A list this user may not write is never saved by this user (a save
  // refuses a read-only file); nor is a new one where no file can be made.
  // Then there is nothing to guard, and no lock file of this user's that a
  // crash could leave in the owner's way.
  if (list_exists_ ? !MayWrite(dir_.get(), real_name_.c_str(), fault_) : !MayWriteDirectory())
    return;
  const int list_error = LockDataFile();
  if (InUse(list_error)) {
    Fail(list_error, Where(data_file_), State::kInUse);
    return;
  }
  // While the list's own lock is held, no other vemo can be starting on
  // this list: one that runs holds the lock file, so a look at it is
  // enough now, and a new one is made by FinishTaking.
  const bool look_only = taking == Taking::kLookFirst && data_file_lock_.valid();
  if (!LockBeside(!look_only)) return;
  if (list_error != 0) Fail(list_error, Where(data_file_));
}

bool InstanceLock::FinishTaking() {
  if (!std::exchange(lock_file_due_, false)) return state_ == State::kHeld;
  return LockBeside(true);
}

// Where the kernel's own walk of the links ends; a missing file or a
// dangling link leaves the name in its directory. The directory keeps the
// path it was given: opened, its links end where realpath says they do,
// which is asked only after the first frame (RealDataFile) or for a report.
bool InstanceLock::Locate() {
  directory_ = DirectoryOf(data_file_);
  real_name_ = BaseOf(data_file_);
  if (!OpenDirectory()) return false;
  const auto look = [this](int flags) {
    return SystemCall(fault_, "fstatat",
                      [&] { return ::fstatat(dir_.get(), real_name_.c_str(), &list_, flags); })
        .ok();
  };
  list_exists_ = look(AT_SYMLINK_NOFOLLOW);
  // A name that is no link is where it is: only a link's end needs the
  // kernel's answer, which costs an open and a look through /proc.
  if (!list_exists_ || !S_ISLNK(list_.st_mode)) return true;
  const auto opened =
      SystemCall(fault_, "open", [&] { return ::open(data_file_.c_str(), O_PATH | O_CLOEXEC); });
  if (opened.ok()) {
    const Descriptor file{opened.value(), fault_};
    if (auto real = PathOfDescriptor(file.get(), fault_)) {
      directory_ = DirectoryOf(*real);
      real_name_ = BaseOf(*real);
      if (!OpenDirectory()) return false;
    }
  }
  list_exists_ = look(0);
  return true;
}

bool InstanceLock::OpenDirectory() {
  const auto opened = SystemCall(
      fault_, "open", [&] { return ::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (!opened.ok()) return Fail(opened.error(), PlaceOf({}));
  dir_.Reset(opened.value());
  return true;
}

bool InstanceLock::MayWriteDirectory() const { return MayWrite(dir_.get(), ".", fault_); }

std::string InstanceLock::PlaceOf(const std::string& name) const {
  std::string place = RealPath(directory_, fault_).value_or(directory_);
  if (name.empty()) return place;
  const bool at_root = !place.empty() && place.back() == '/';
  return place + (at_root ? "" : "/") + name;
}

bool InstanceLock::Fail(int err, const std::string& place, State state) {
  error_ = err;
  place_ = place;
  state_ = state;
  return false;
}

bool InstanceLock::LockBeside(bool may_create) {
  const auto where = [this] { return PlaceOf(lock_name_); };
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool created = false;
    const auto opened_lock = OpenLockFile(may_create, created);
    if (!opened_lock.ok()) {
      const int err = opened_lock.error();
      // Nobody holds a lock file that is not there.
      if (!may_create && err == ENOENT) {
        lock_file_due_ = true;
        return true;
      }
      // No lock file can be made where the directory may not be written;
      // no save can replace the list there either, and one in place is
      // guarded by the list's own lock.
      if ((err == EACCES || err == EROFS) && !MayWriteDirectory()) return true;
      return Fail(err, where());
    }
    Descriptor lock{opened_lock.value(), fault_};
    const int fd = lock.get();
    struct stat held {};
    if (const int err = SystemCall(fault_, "fstat", [&] { return ::fstat(fd, &held); }).error())
      return Fail(err, where());
    if (!S_ISREG(held.st_mode)) return Fail(EINVAL, where());
    if (created) {
      struct stat directory {};
      if (const int err =
              SystemCall(fault_, "fstat", [&] { return ::fstat(dir_.get(), &directory); }).error())
        return Fail(err, PlaceOf({}));
      GiveLockFile(fd, held.st_mode, list_exists_ ? &list_ : nullptr, directory, fault_);
    }
    if (const int err = WriteLock(fd, fault_))
      return Fail(err, where(), InUse(err) ? State::kInUse : State::kNoLock);
    // The holder before may have removed the file between our open and the
    // lock; then the lock is on a file nobody else will open.
    struct stat now {};
    if (SystemCall(
            fault_, "fstatat",
            [&] { return ::fstatat(dir_.get(), lock_name_.c_str(), &now, AT_SYMLINK_NOFOLLOW); })
            .ok() &&
        SameFile(now, held)) {
      lock_file_ = std::move(lock);
      return true;
    }
  }
  return Fail(EAGAIN, where(), State::kInUse);  // taken and removed by others each time
}

// The lock file, made or opened as it is; only opened when it may not be
// made now.
SystemCallResult<int> InstanceLock::OpenLockFile(bool may_create, bool& created) const {
  if (may_create) {
    auto made = SystemCall(fault_, "openat", [&] {
      return ::openat(dir_.get(), lock_name_.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    created = made.ok();
    if (made.error() != EEXIST) return made;
  }
  return SystemCall(fault_, "openat", [&] {
    return ::openat(dir_.get(), lock_name_.c_str(),
                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
}

bool InstanceLock::FollowDataFile() {
  if (state_ != State::kHeld) return false;
  struct stat now {};
  if (!SystemCall(fault_, "fstatat",
                  [&] { return ::fstatat(dir_.get(), real_name_.c_str(), &now, 0); })
           .ok() ||
      !S_ISREG(now.st_mode))
    return false;
  if (data_file_lock_.valid() && SameFile(now, list_)) return true;
  const struct stat before = list_;
  const bool existed = list_exists_;
  list_ = now;
  list_exists_ = true;
  // Let go only once the new file is locked: closing the old one's
  // descriptor releases its lock.
  Descriptor old = std::move(data_file_lock_);
  if (LockDataFile() == 0 && data_file_lock_.valid()) {
    // The name is opened again to be locked: the file locked must be the
    // one looked at, not one renamed into its place in between.
    struct stat locked {};
    if (SystemCall(fault_, "fstat", [&] { return ::fstat(data_file_lock_.get(), &locked); }).ok() &&
        SameFile(locked, now))
      return true;
    data_file_lock_.Close();
  }
  data_file_lock_ = std::move(old);
  list_ = before;
  list_exists_ = existed;
  return false;
}

// The list itself, for its other names, which have other lock files; also
// when it has one name now, since a hard link may be made while it runs.
// 0 when it is locked or need not be, else the errno of the lock.
int InstanceLock::LockDataFile() {
  if (!list_exists_ || !S_ISREG(list_.st_mode)) return 0;
  const auto opened = SystemCall(fault_, "openat", [&] {
    return ::openat(dir_.get(), real_name_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (!opened.ok()) return 0;  // a file this user may not write takes no save
  Descriptor file{opened.value(), fault_};
  const int fd = file.get();
  if (const int err = WriteLock(fd, fault_)) {
    // A vemo holds a write lock; a read lock is anyone's who may read the
    // list, which must not keep its owner out.
    struct flock other {};
    other.l_type = F_WRLCK;
    other.l_whence = SEEK_SET;
    const bool only_read =
        InUse(err) &&
        SystemCall(fault_, "fcntl", [&] { return ::fcntl(fd, F_OFD_GETLK, &other); }).ok() &&
        other.l_type == F_RDLCK;
    return only_read ? 0 : err;
  }
  data_file_lock_ = std::move(file);
  return 0;
}

InstanceLock::~InstanceLock() {
  // Removed while still locked, so nobody takes a lock on it any more; the
  // close releases the locks.
  if (lock_file_.valid()) {
    SystemCall(fault_, "unlinkat", [&] { return ::unlinkat(dir_.get(), lock_name_.c_str(), 0); });
    lock_file_.Close();
  }
  data_file_lock_.Close();
  dir_.Close();
}

std::string InstanceLock::Report() const {
  const std::string file = BaseOf(data_file_);
  switch (state_) {
    case State::kHeld: return {};
    case State::kInUse: return Where(data_file_) + " is in use by another vemo";
    case State::kNoLock: break;
  }
  return "cannot lock " + place_ + " against a second vemo on " + file + ": " +
         std::strerror(error_) + "; not started";
}

namespace {
bool IsSaveTemporaryName(const char* name, const std::string& prefix) {
  if (std::strncmp(name, prefix.data(), prefix.size()) != 0) return false;
  if (std::strlen(name) != prefix.size() + 6) return false;
  for (const char* c = name + prefix.size(); *c; ++c)
    if (!IsTemporaryNameLetter(*c)) return false;
  return true;
}
}  // namespace

void InstanceLock::RemoveStaleSaveTemporaries() const {
  if (state_ != State::kHeld) return;
  if (const auto names = NamesInDirectory(dir_.get(), fault_)) RemoveStaleSaveTemporaries(*names);
}

void InstanceLock::RemoveStaleSaveTemporaries(const std::vector<std::string>& names) const {
  if (state_ != State::kHeld) return;
  const std::string prefix = SaveTemporaryPrefix(real_name_);
  for (const std::string& name : names) {
    if (!IsSaveTemporaryName(name.c_str(), prefix)) continue;
    struct stat st {};
    if (!SystemCall(fault_, "fstatat", [&] {
           return ::fstatat(dir_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
         }).ok())
      continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      SystemCall(fault_, "unlinkat", [&] { return ::unlinkat(dir_.get(), name.c_str(), 0); });
  }
}

// Looked up once, after the first frame: the lock itself needs no real
// path, and the watch and the guard want one that no later change of the
// working directory moves.
std::string InstanceLock::RealDataFile() const {
  if (real_data_file_.empty()) real_data_file_ = PlaceOf(real_name_);
  return real_data_file_;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

}  // namespace vemo
