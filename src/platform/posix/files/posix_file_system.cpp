#include "platform/posix/files/posix_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/files/atomic_replace.h"
#include "platform/posix/files/attribute_copy.h"
#include "platform/posix/files/in_place_save.h"
#include "platform/posix/files/keep_elsewhere.h"
#include "platform/posix/files/link_checks.h"
#include "platform/posix/files/save_error.h"
#include "platform/posix/files/watched_rename.h"
#include "platform/posix/files/write_guard.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

std::string WhatIsNotRegular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) return Where(path) + " is a directory, not a data file";
  if (S_ISFIFO(mode)) return Where(path) + " is a FIFO, not a data file";
  return Where(path) + " is not a regular file";
}

[[noreturn]] void ReadFailed(int err, const std::string& path) {
  ThrowFileError(err, "cannot read " + Where(path));
}

bool IsLink(const std::string& path, const FaultHook& fault) {
  struct stat st {};
  return SystemCall(fault, "lstat", [&] { return ::lstat(path.c_str(), &st); }).ok() &&
         S_ISLNK(st.st_mode);
}

// A link whose target is missing: making the file would put it wherever the
// link points, maybe in another user's directory.
[[noreturn]] void RefuseDanglingLink(const std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink(path.c_str(), buffer.data(), PATH_MAX);
  const std::string target = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "?";
  throw PlatformError(kPathNotFound,
                      Where(path) + " is a symbolic link to " + target +
                          ", which does not exist; vemo makes no file there",
                      true);
}

// The absolute path of an open descriptor, or of the path by name.
std::string AbsolutePath(int fd, const std::string& path, const FaultHook& fault) {
  if (auto found = PathOfDescriptor(fd, fault)) return *found;
  return RealPath(path, fault).value_or(path);
}

// The file a name in a directory holds now, never through a link. Taken
// with fstat like the identity a load records, so the two always compare
// alike (a clock faked for the process fakes both the same way).
bool StatOfName(int dir_fd, const std::string& name, struct stat& st, const FaultHook& fault) {
  const auto opened = SystemCall(fault, "openat", [&] {
    return ::openat(dir_fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  });
  if (!opened.ok()) return false;
  const Descriptor file{opened.value(), fault};
  return SystemCall(fault, "fstat", [&] { return ::fstat(file.get(), &st); }).ok();
}

[[noreturn]] void RefuseSwappedLink(const std::string& place) {
  throw PlatformError(kPermissionDenied,
                      Where(place) + " has been replaced by a symbolic link since it was loaded; " +
                          "vemo does not follow it",
                      true);
}

[[noreturn]] void RefuseSwappedDirectory(const std::string& directory) {
  throw PlatformError(kPermissionDenied,
                      "the directory " + directory +
                          " is now reached through a symbolic link; vemo does not follow it",
                      true);
}

bool TooLarge(off_t size) { return size > PosixFileSystem::kMaxDataFileBytes; }

[[noreturn]] void RefuseTooLarge(const std::string& path) {
  throw PlatformError(
      kPathAccessError,
      Where(path) + " is larger than 64 MB, far more than a task list; " + "vemo does not load it",
      true);
}

// The directory a save goes into, opened; refused when it is now reached
// through a symbolic link.
Descriptor OpenSaveDirectory(const std::string& directory, const std::string& target,
                             const FaultHook& fault) {
  const auto opened = SystemCall(
      fault, "open", [&] { return ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (!opened.ok()) ThrowSaveError(opened.error(), target);
  Descriptor dir{opened.value(), fault};
  if (auto reached = PathOfDescriptor(dir.get(), fault); reached && *reached != directory)
    RefuseSwappedDirectory(directory);
  return dir;
}

// The rename would replace whatever the name holds, so the checks that
// writing in place would make come first: a FIFO or a directory is not
// replaced, and a file the user may not write (a read-only file) is kept.
// Returns whether the name holds a file now; if so, old is its status and
// old_file has it open.
bool CheckFileToReplace(int dir_fd, const std::string& name, const std::string& target,
                        const FaultHook& fault, struct stat& old, Descriptor& old_file) {
  const auto status = SystemCall(
      fault, "fstatat", [&] { return ::fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW); });
  if (status.error() == ENOENT) return false;
  if (!status.ok()) ThrowSaveError(status.error(), target);
  if (S_ISLNK(old.st_mode))
    throw PlatformError(kPermissionDenied,
                        Where(target) +
                            " has been replaced by a symbolic link since it was loaded; " +
                            "vemo does not follow it",
                        true);
  if (!S_ISREG(old.st_mode))
    throw PlatformError(kPathAccessError, WhatIsNotRegular(target, old.st_mode), true);
  const auto writable =
      SystemCall(fault, "access", [&] { return ::faccessat(dir_fd, name.c_str(), W_OK, 0); });
  if (!writable.ok()) ThrowSaveError(writable.error(), target);
  const auto opened = SystemCall(fault, "openat", [&] {
    return ::openat(dir_fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (!opened.ok()) ThrowSaveError(opened.error(), target);
  old_file.Reset(opened.value());
  return true;
}

}  // namespace

// The file read a piece at a time. Once its end has been read the file
// system remembers where it really is and which file it was, as at the
// end of ReadFile.
class PosixFileSystem::Reader final : public FileReader {
 public:
  Reader(PosixFileSystem& files, std::string path, std::string place, bool follow, Descriptor file,
         const struct stat& st)
      : files_(files),
        path_(std::move(path)),
        place_(std::move(place)),
        follow_(follow),
        file_(std::move(file)),
        st_(st) {}

  std::size_t size() const override { return static_cast<std::size_t>(st_.st_size); }

  std::size_t Read(char* into, std::size_t room) override {
    const auto read = SystemCall(
        files_.fault_, "read", [&] { return ::read(file_.get(), into, room); },
        OnInterrupt::kRetry);
    if (!read.ok()) ReadFailed(read.error(), path_);
    const auto n = static_cast<std::size_t>(read.value());
    got_ += n;
    if (TooLarge(static_cast<off_t>(got_))) RefuseTooLarge(path_);  // it grew while read
    if (n == 0 && room != 0) Ended();
    return n;
  }

 private:
  void Ended() {
    const std::string real = AbsolutePath(file_.get(), place_, files_.fault_);
    const auto it = files_.known_.find(path_);
    if (follow_ && it != files_.known_.end() && DirectoryOf(real) != it->second.directory)
      RefuseSwappedDirectory(DirectoryOf(place_));
    files_.known_[path_] =
        Known{DirectoryOf(real), BaseOf(real), st_.st_dev, st_.st_ino, st_.st_size, st_.st_mtim};
  }

  PosixFileSystem& files_;
  const std::string path_;
  const std::string place_;
  const bool follow_;
  const Descriptor file_;
  const struct stat st_;
  std::size_t got_ = 0;
};

std::unique_ptr<FileReader> PosixFileSystem::OpenFile(const std::string& path) {
  // A file read or written before is read where it really is, like a save
  // writes it: a relative name would go through a working directory that
  // may have been removed and made again since.
  const auto it = known_.find(path);
  const std::string place =
      it != known_.end() ? it->second.directory + "/" + it->second.name : path;
  RefuseOtherUsersLinks(place, fault_);
  // O_NONBLOCK so that opening a FIFO never waits for a writer. A file read
  // before is where its links ended then: a link put in its place since (by
  // another program, while this one runs) is not followed, as a save does
  // not follow it.
  const int follow = it != known_.end() ? O_NOFOLLOW : 0;
  const auto opened = SystemCall(fault_, "open", [&] {
    return ::open(place.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | follow);
  });
  if (!opened.ok()) {
    if (opened.error() == ELOOP && follow) RefuseSwappedLink(place);
    if (opened.error() == ENOENT && IsLink(place, fault_)) RefuseDanglingLink(path);
    ReadFailed(opened.error(), path);
  }
  Descriptor file{opened.value(), fault_};
  if (on_file_seen_) on_file_seen_(path);
  struct stat st {};
  if (const auto status = SystemCall(fault_, "fstat", [&] { return ::fstat(file.get(), &st); });
      !status.ok())
    ReadFailed(status.error(), path);
  if (!S_ISREG(st.st_mode))
    throw PlatformError(kPathAccessError, WhatIsNotRegular(path, st.st_mode), true);
  if (TooLarge(st.st_size)) RefuseTooLarge(path);
  return std::make_unique<Reader>(*this, path, place, follow != 0, std::move(file), st);
}

std::string PosixFileSystem::ReadFile(const std::string& path) {
  const std::unique_ptr<FileReader> file = OpenFile(path);
  // Read straight into a string of the file's size: the bytes are held once.
  std::string bytes(file->size(), '\0');
  std::size_t got = 0;
  char chunk[65536];
  for (;;) {
    const bool full = got == bytes.size();
    const std::size_t n =
        full ? file->Read(chunk, sizeof chunk) : file->Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (full) bytes.append(chunk, n);  // the file grew while it was read
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

PosixFileSystem::Known PosixFileSystem::Locate(const std::string& path) const {
  RefuseOtherUsersLinks(path, fault_);
  if (IsLink(path, fault_)) {
    const auto opened =
        SystemCall(fault_, "open", [&] { return ::open(path.c_str(), O_PATH | O_CLOEXEC); });
    if (!opened.ok()) {
      if (opened.error() == ENOENT) RefuseDanglingLink(path);
      ThrowSaveError(opened.error(), path);
    }
    const Descriptor file{opened.value(), fault_};
    const std::string real = AbsolutePath(file.get(), path, fault_);
    return Known{DirectoryOf(real), BaseOf(real)};
  }
  const std::string directory = DirectoryOf(path);
  const auto opened = SystemCall(
      fault_, "open", [&] { return ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (!opened.ok()) ThrowSaveError(opened.error(), path);
  const Descriptor dir{opened.value(), fault_};
  return Known{AbsolutePath(dir.get(), directory, fault_), BaseOf(path)};
}

void PosixFileSystem::Remember(const std::string& path, Known where, int dir_fd) {
  struct stat st {};
  if (!StatOfName(dir_fd, where.name, st, fault_)) return;
  where.device = st.st_dev;
  where.inode = st.st_ino;
  where.size = st.st_size;
  where.modified = st.st_mtim;
  known_[path] = std::move(where);
}

void PosixFileSystem::ReplaceFile(const std::string& path, const BytePieces& pieces) {
  Replace(path, pieces, {}, nullptr);
}

void PosixFileSystem::ReplaceFileMeanwhile(const std::string& path, const BytePieces& pieces,
                                           const std::function<void()>& written) {
  Replace(path, pieces, written, nullptr);
}

bool PosixFileSystem::ReplaceFileWatched(const std::string& path, const BytePieces& pieces,
                                         ReplaceWatch& watch) {
  return Replace(path, pieces, {}, &watch);
}

bool PosixFileSystem::Replace(const std::string& path, const BytePieces& pieces,
                              const std::function<void()>& written, ReplaceWatch* watch) {
  // The place the file was loaded from, not wherever the path's links point
  // now; a path never loaded (a file to create) is located now.
  const auto it = known_.find(path);
  const Known where = it != known_.end() ? it->second : Locate(path);
  const std::string target = where.directory + "/" + where.name;

  const Descriptor dir = OpenSaveDirectory(where.directory, target, fault_);
  const int dir_fd = dir.get();
  struct stat old {};
  Descriptor old_file{-1, fault_};
  const bool existed = CheckFileToReplace(dir_fd, where.name, target, fault_, old, old_file);

  // A file with one name is replaced; one with several, or one a new file
  // could not match, is written in place, which a watched replace leaves
  // to its caller's plain save.
  bool replaced = false;
  WatchedRename watched;
  if (!existed || old.st_nlink == 1) {
    const RenameSteps steps = watch != nullptr
                                  ? WatchedSteps(*watch, old_file.get(), existed ? &old : nullptr,
                                                 target, fault_, watched)
                                  : PlainSteps(written);
    const RenameResult renamed = ReplaceByRename(dir_fd, where.name, old_file.get(),
                                                 existed ? &old : nullptr, pieces, fault_, steps);
    if (!renamed.ok()) ThrowSaveError(renamed.error(), target);
    if (renamed.value() == Renamed::kRefused) return false;
    replaced = renamed.value() == Renamed::kDone;
  }
  if (!replaced) {
    if (watch != nullptr) return false;
    try {
      SaveInPlace(dir_fd, where.name, old_file.get(), pieces, target, fault_);
    } catch (const PlatformError&) {
      // The file's time changed even where its bytes were put back: that is
      // this program's doing, not another's.
      Remember(path, where, dir_fd);
      throw;
    }
    if (written) written();
  }
  Remember(path, where, dir_fd);
  // What ChangedOnDisk compares with from now on is the file written, not
  // one another program put under the name at once.
  if (watch != nullptr) watch->Replaced(watched.written && IsKnownAs(path, *watched.written));
  if (on_file_seen_) on_file_seen_(path);
  return true;
}

bool PosixFileSystem::IsKnownAs(const std::string& path, const struct stat& st) const {
  const auto it = known_.find(path);
  return it != known_.end() && it->second.Holds(st);
}

std::string PosixFileSystem::KeepElsewhere(const std::string& path, const BytePieces& pieces) {
  Known where;
  if (const auto it = known_.find(path); it != known_.end()) {
    where = it->second;
  } else {
    try {
      where = Locate(path);
    } catch (const PlatformError&) {
      // Nowhere beside it that may be written: the other places remain.
    }
  }
  const std::string beside = where.directory + "/" + where.name + ".vemo-unsaved";
  std::string written = KeepEntriesElsewhere(where.directory, where.name, pieces, fault_);
  // Named as the user named the data file, when it went right beside it.
  if (written == beside && !IsLink(path, fault_) && BaseOf(path) == where.name)
    return path + ".vemo-unsaved";
  return written;
}

bool PosixFileSystem::ChangedOnDisk(const std::string& path) {
  const auto it = known_.find(path);
  if (it == known_.end()) return false;
  const Known& seen = it->second;
  const auto opened = SystemCall(fault_, "open", [&] {
    return ::open(seen.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  });
  if (!opened.ok()) return false;
  const Descriptor dir{opened.value(), fault_};
  struct stat now {};
  if (!StatOfName(dir.get(), seen.name, now, fault_)) return false;
  if (!S_ISREG(now.st_mode)) return false;
  return !seen.Holds(now);
}

std::unique_ptr<WriteGuard> PosixFileSystem::GuardWrites(const std::string& path) {
  return TakeWriteGuard(path, kWriteGuardWaitMs, fault_);
}

// A new file is made first, empty, with the data file's permission bits
// (the umask may take more away): the replace then gives its new contents
// those bits, so the texts are never readable by more users than the list.
void PosixFileSystem::ReplaceFileBeside(const std::string& data_file, const std::string& path,
                                        std::string_view bytes) {
  struct stat list {};
  const bool listed =
      SystemCall(fault_, "stat", [&] { return ::stat(data_file.c_str(), &list); }).ok();
  const mode_t mode = listed ? (list.st_mode & 0666) : 0600;
  const auto made = SystemCall(fault_, "open", [&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  });
  if (made.ok()) CloseDescriptor(fault_, made.value());
  ReplaceFile(path, bytes);
}

}  // namespace vemo
