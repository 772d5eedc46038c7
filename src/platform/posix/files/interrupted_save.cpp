#include "platform/posix/files/interrupted_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/posix/file_paths.h"
#include "platform/posix/files/in_place_save.h"
#include "platform/posix/files/save_copy_record.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool IsCopyName(const std::string& entry, const std::string& name) {
  const std::string prefix = name + std::string(kSaveCopyInfix);
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// The copies of saves of name by this user or, for another user's list,
// by anyone who saved it as its owner's.
std::vector<std::string> CopiesOf(int dir_fd, const std::string& name) {
  struct stat list {};
  const uid_t owner = ::fstatat(dir_fd, name.c_str(), &list, 0) == 0 ? list.st_uid : ::geteuid();
  std::vector<std::string> copies;
  const int listed = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return copies;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed), ::closedir);
  if (!dir) {
    ::close(listed);
    return copies;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsCopyName(entry->d_name, name)) continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        (st.st_uid == ::geteuid() || st.st_uid == owner))
      copies.emplace_back(entry->d_name);  // may throw: the directory closes anyway
  }
  return copies;
}

bool ReadAll(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const auto got =
        SystemCall([&] { return ::read(fd, chunk, sizeof chunk); }, OnInterrupt::kRetry);
    if (!got.ok()) return false;
    if (got.value() == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(got.value()));
  }
}

bool ReadNamed(int dir_fd, const std::string& name, int flags, Descriptor& file,
               std::string& bytes) {
  file.fd = ::openat(dir_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  return file.fd >= 0 && ReadAll(file.fd, bytes);
}

// The file's content becomes exactly these bytes, made durable.
bool PutBack(int fd, const std::string& bytes) {
  if (::lseek(fd, 0, SEEK_SET) < 0 || WriteAll(fd, bytes, {}) != 0) return false;
  return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// One copy: the file made whole, then the copy removed. What to tell.
std::string Repair(int dir_fd, const std::string& name, const std::string& copy_name,
                   const std::string& where) {
  Descriptor copy_file;
  std::string copy;
  if (!ReadNamed(dir_fd, copy_name, O_RDONLY, copy_file, copy)) return {};
  const std::optional<SaveCopyRecord> record = ParseSaveCopy(copy);
  std::string().swap(copy);
  Descriptor file;
  std::string bytes;
  struct stat st {};
  const bool readable = ReadNamed(dir_fd, name, O_RDWR, file, bytes) &&
                        ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool same_file = readable && record &&
                         record->device == static_cast<std::uint64_t>(st.st_dev) &&
                         record->inode == static_cast<std::uint64_t>(st.st_ino);
  if (!same_file) {
    // Another file is there now, written whole by a save that renamed it;
    // a copy without a record was never finished. Neither tells anything.
    if (!readable && record) return {};  // no file to compare: the copy stays
    ::unlinkat(dir_fd, copy_name.c_str(), 0);
    return {};
  }
  std::string told;
  switch (JudgeFile(*record, bytes)) {
    case FileAfterSave::kOld: break;
    case FileAfterSave::kNew:
      if (bytes.size() > record->new_size &&
          (::ftruncate(file.fd, static_cast<off_t>(record->new_size)) != 0 ||
           ::fsync(file.fd) != 0))
        return Where(where) + " could not be made whole after a save that did not finish; " +
               "its old entries are kept in " + copy_name;
      break;
    case FileAfterSave::kCut:
      if (!PutBack(file.fd, record->old_bytes))
        return Where(where) + " was cut short by a save that did not finish and could not be " +
               "put back; its old entries are kept in " + copy_name;
      told = Where(where) + " was cut short by a save that did not finish; " +
             "it holds the entries from before that save again";
      break;
    case FileAfterSave::kElsewhere:
      return Where(where) + " has been written since a save of it did not finish; it is left " +
             "as it is, and the entries from before that save are kept in " + copy_name;
  }
  ::unlinkat(dir_fd, copy_name.c_str(), 0);
  SyncDirectory(dir_fd);
  return told;
}

}  // namespace

std::vector<std::string> RepairInterruptedSaves(const std::string& data_file) {
  // Where the file really is: the copy is beside the name the save wrote.
  std::string real = data_file;
  {
    Descriptor found;
    found.fd = ::open(data_file.c_str(), O_PATH | O_CLOEXEC);
    if (found.fd >= 0)
      if (auto path = PathOfDescriptor(found.fd)) real = *path;
  }
  Descriptor dir;
  dir.fd = ::open(DirectoryOf(real).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd < 0) return {};
  std::vector<std::string> told;
  for (const std::string& copy : CopiesOf(dir.fd, BaseOf(real)))
    if (std::string said = Repair(dir.fd, BaseOf(real), copy, data_file); !said.empty())
      told.push_back(std::move(said));
  return told;
}

}  // namespace vemo
