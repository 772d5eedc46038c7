/*
 * Finds the copies that unfinished in-place saves left beside a data file, and settles the file's
 * content before a copy is given up. One public overload resolves the path and lists its
 * directory, then hands over to the other, which works from a directory descriptor and a listing.
 * CopiesOf filters that listing, and Repair takes one copy at a time, comparing its record with
 * the file's identity and bytes. Failures show up as lines of text for the user or as a copy left
 * in place.
 */
#include "platform/posix/files/interrupted_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/posix/directory_names.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/files/in_place_save.h"
#include "platform/posix/files/save_copy_record.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// The steps of a repair, each through the hook.
class Calls {
 public:
  explicit Calls(const FaultHook& fault) : fault_(fault) {}
  const FaultHook& fault() const { return fault_; }
  bool StatAt(int dir_fd, const char* name, struct stat& st, int flags) const {
    return SystemCall(fault_, "fstatat", [&] { return ::fstatat(dir_fd, name, &st, flags); }).ok();
  }
  int OpenAt(int dir_fd, const char* name, int flags) const {
    return SystemCall(fault_, "openat", [&] { return ::openat(dir_fd, name, flags); }).value();
  }
  int Open(const std::string& path, int flags) const {
    return SystemCall(fault_, "open", [&] { return ::open(path.c_str(), flags); }).value();
  }
  bool Fstat(int fd, struct stat& st) const {
    return SystemCall(fault_, "fstat", [&] { return ::fstat(fd, &st); }).ok();
  }
  // The file cut to size and made durable.
  bool CutAndSync(int fd, std::size_t size) const {
    // The sync runs only after a successful cut, so true means that both were done.
    return SystemCall(fault_, "ftruncate",
                      [&] { return ::ftruncate(fd, static_cast<off_t>(size)); })
               .ok() &&
           SystemCall(fault_, "fsync", [fd] { return ::fsync(fd); }).ok();
  }

 private:
  // Held by reference: the hook must outlive this object, which the public functions ensure by
  // keeping it as a local.
  const FaultHook& fault_;
};

bool IsCopyName(const std::string& entry, const std::string& name) {
  const std::string prefix = name + std::string(kSaveCopyInfix);
  // Exactly six characters must follow the prefix; a name with five or seven more fails here,
  // before any letter is looked at.
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i)
    if (!IsTemporaryNameLetter(entry[i])) return false;
  return true;
}

// The copies of saves of name by this user or, for another user's list,
// by anyone who saved it as its owner's. The list's owner is looked up at
// the first name of a copy: a start with none makes no look.
std::vector<std::string> CopiesOf(int dir_fd, const std::string& name,
                                  const std::vector<std::string>& names, const Calls& calls) {
  std::optional<uid_t> owner;
  std::vector<std::string> copies;
  for (const std::string& entry : names) {
    if (!IsCopyName(entry, name)) continue;
    if (!owner) {
      struct stat list {};
      // Flags 0 follow a link, so this is the owner of the file itself. When the look fails, the
      // effective user stands in and only that user's copies pass.
      owner = calls.StatAt(dir_fd, name.c_str(), list, 0) ? list.st_uid : ::geteuid();
    }
    struct stat st {};
    // A link named like a copy is judged as a link, not by its target, and so fails the regular
    // file test.
    if (calls.StatAt(dir_fd, entry.c_str(), st, AT_SYMLINK_NOFOLLOW) && S_ISREG(st.st_mode) &&
        (st.st_uid == ::geteuid() || st.st_uid == *owner))
      copies.push_back(entry);
  }
  return copies;
}

bool ReadAll(int fd, std::string& bytes, const FaultHook& fault) {
  char chunk[65536];
  for (;;) {
    // Pieces are appended as they arrive, so after a failed read the string may hold only the
    // start of the file.
    const auto got = SystemCall(
        fault, "read", [&] { return ::read(fd, chunk, sizeof chunk); }, OnInterrupt::kRetry);
    if (!got.ok()) return false;
    if (got.value() == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(got.value()));
  }
}

bool ReadNamed(int dir_fd, const std::string& name, int flags, Descriptor& file, std::string& bytes,
               const Calls& calls) {
  // With O_NONBLOCK, a FIFO under this name cannot hold up the start waiting for a writer.
  file.Reset(
      calls.OpenAt(dir_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  return file.valid() && ReadAll(file.get(), bytes, calls.fault());
}

// The file's content becomes exactly these bytes, made durable.
bool PutBack(int fd, const std::string& bytes, const Calls& calls) {
  // ReadNamed left the offset at the end of the file, so without the seek the old bytes would land
  // after the present ones. The cut comes last: 100 old bytes written over a file of 140 leave 40
  // stale ones to drop.
  if (!SystemCall(calls.fault(), "lseek", [fd] { return ::lseek(fd, 0, SEEK_SET); }).ok() ||
      WriteAll(fd, bytes, calls.fault()) != 0)
    return false;
  return calls.CutAndSync(fd, bytes.size());
}

// One copy: the file made whole, then the copy removed. What to tell.
std::string Repair(int dir_fd, const std::string& name, const std::string& copy_name,
                   const std::string& where, const Calls& calls) {
  Descriptor copy_file{-1, calls.fault()};
  std::string copy;
  if (!ReadNamed(dir_fd, copy_name, O_RDONLY, copy_file, copy, calls)) return {};
  const std::optional<SaveCopyRecord> record = ParseSaveCopy(copy);
  // Frees the raw copy's memory before the data file is read in; clear() could keep it allocated.
  std::string().swap(copy);
  Descriptor file{-1, calls.fault()};
  std::string bytes;
  struct stat st {};
  // Opened for writing too, since the same descriptor is later cut or rewritten. The status comes
  // from that descriptor, so it describes the file whose bytes were read, whatever the name holds
  // by then.
  const bool readable = ReadNamed(dir_fd, name, O_RDWR, file, bytes, calls) &&
                        calls.Fstat(file.get(), st) && S_ISREG(st.st_mode);
  // Inode numbers are unique only within one device, so both must match.
  const bool same_file = readable && record &&
                         record->device == static_cast<std::uint64_t>(st.st_dev) &&
                         record->inode == static_cast<std::uint64_t>(st.st_ino);
  if (!same_file) {
    // Another file is there now, written whole by a save that renamed it;
    // a copy without a record was never finished. Neither tells anything.
    if (!readable && record) return {};  // no file to compare: the copy stays
    RemoveName(dir_fd, copy_name, calls.fault());
    return {};
  }
  std::string told;
  switch (JudgeFile(*record, bytes)) {
    case FileAfterSave::kOld: break;
    case FileAfterSave::kNew:
      // With new_size 80, a file of 100 bytes is cut to 80, while one of exactly 80 needs no call.
      // A failed cut returns before the removal below, so the copy survives.
      if (bytes.size() > record->new_size && !calls.CutAndSync(file.get(), record->new_size))
        return Where(where) + " could not be made whole after a save that did not finish; " +
               "its old entries are kept in " + copy_name;
      break;
    case FileAfterSave::kCut:
      if (!PutBack(file.get(), record->old_bytes, calls))
        return Where(where) + " was cut short by a save that did not finish and could not be " +
               "put back; its old entries are kept in " + copy_name;
      told = Where(where) + " was cut short by a save that did not finish; " +
             "it holds the entries from before that save again";
      break;
    case FileAfterSave::kElsewhere:
      return Where(where) + " has been written since a save of it did not finish; it is left " +
             "as it is, and the entries from before that save are kept in " + copy_name;
  }
  // Comes after the file's repair is synced: a stop before this point leaves the copy for the next
  // start to judge again.
  RemoveName(dir_fd, copy_name, calls.fault());
  SyncDirectory(dir_fd);
  return told;
}

}  // namespace

std::vector<std::string> RepairInterruptedSaves(const std::string& data_file,
                                                const FaultHook& fault) {
  const Calls calls(fault);
  // Where the file really is: the copy is beside the name the save wrote.
  std::string real = data_file;
  {
    // O_PATH needs no read permission on the file itself. If the open or the lookup fails, the
    // path is used as given.
    const Descriptor found{calls.Open(data_file, O_PATH | O_CLOEXEC), fault};
    if (found.valid())
      if (auto path = PathOfDescriptor(found.get(), fault)) real = *path;
  }
  const Descriptor dir{calls.Open(DirectoryOf(real), O_PATH | O_DIRECTORY | O_CLOEXEC), fault};
  if (!dir.valid()) return {};
  const auto names = NamesInDirectory(dir.get(), fault);
  if (!names) return {};
  return RepairInterruptedSaves(data_file, dir.get(), BaseOf(real), *names, fault);
}

std::vector<std::string> RepairInterruptedSaves(const std::string& data_file, int dir_fd,
                                                const std::string& name,
                                                const std::vector<std::string>& names,
                                                const FaultHook& fault) {
  const Calls calls(fault);
  std::vector<std::string> told;
  // Each Repair reads the file afresh, so a later copy is judged against what an earlier one left.
  // Empty results are dropped.
  for (const std::string& copy : CopiesOf(dir_fd, name, names, calls))
    if (std::string said = Repair(dir_fd, name, copy, data_file, calls); !said.empty())
      told.push_back(std::move(said));
  return told;
}

}  // namespace vemo
