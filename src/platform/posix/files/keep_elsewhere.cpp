#include "platform/posix/files/keep_elsewhere.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/core/errors.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/files/attribute_copy.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// The data file, when it is there, as the model of what the new file may
// give: its owner, group, attributes and its read and write bits only.
bool OpenModel(int dir_fd, const std::string& name, Descriptor& model, struct stat& st,
               const FaultHook& fault) {
  model.Reset(SystemCall(fault, "openat", [&] {
                return ::openat(dir_fd, name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
              }).value());
  if (!model.valid() ||
      !SystemCall(fault, "fstat", [&] { return ::fstat(model.get(), &st); }).ok() ||
      !S_ISREG(st.st_mode))
    return false;
  st.st_mode = (st.st_mode & ~07777) | (st.st_mode & 0666);
  return true;
}

int GiveWhatTheModelAllows(int dir_fd, const std::string& name, int fd, const FaultHook& fault) {
  Descriptor model;  // closed without the hook: its close tells the save nothing
  struct stat st {};
  if (OpenModel(dir_fd, name, model, st, fault)) {
    const KeptAll kept = KeepOwnerModeAndAttributes(model.get(), st, fd, fault);
    if (!kept.ok()) return kept.error();
    if (kept.value()) return 0;
    // Without the model's group or ACL its group bits would let others in.
    return SystemCall(fault, "fchmod", [&] { return ::fchmod(fd, st.st_mode & 0600); }).error();
  }
  return 0;  // made 0600
}

int WriteAndSync(int fd, const std::vector<std::string_view>& pieces, const FaultHook& fault) {
  if (const int err = WriteAll(fd, pieces, fault)) return err;
  return SystemCall(fault, "fsync", [fd] { return ::fsync(fd); }).error();
}

// NAME.vemo-unsaved beside the data file; 0 or the errno of the failure.
int WriteBeside(int dir_fd, const std::string& name, const std::vector<std::string_view>& pieces,
                const FaultHook& fault) {
  std::string temp;
  const auto made = CreateUniqueFile(dir_fd, SaveTemporaryPrefix(name), temp, fault);
  if (!made.ok()) return made.error();
  Descriptor file{made.value(), fault};
  int err = GiveWhatTheModelAllows(dir_fd, name, file.get(), fault);
  if (!err) err = WriteAndSync(file.get(), pieces, fault);
  const int closed = file.Close();
  if (!err) err = closed;
  const std::string kept = name + ".vemo-unsaved";
  if (!err)
    err = SystemCall(fault, "rename", [&] {
            return ::renameat(dir_fd, temp.c_str(), dir_fd, kept.c_str());
          }).error();
  if (err) {
    RemoveName(dir_fd, temp, fault);
    return err;
  }
  SyncDirectory(dir_fd);
  return 0;
}

// A new NAME.vemo-unsaved-XXXXXX in a directory of the user's or the temp
// directory, the user's alone; 0 or the errno of the failure.
int WriteNewFile(int dir_fd, const std::string& name, const std::vector<std::string_view>& pieces,
                 std::string& made_name, const FaultHook& fault) {
  const auto made = CreateUniqueFile(dir_fd, name + ".vemo-unsaved-", made_name, fault);
  if (!made.ok()) return made.error();
  Descriptor file{made.value(), fault};
  int err = WriteAndSync(file.get(), pieces, fault);
  const int closed = file.Close();
  if (!err) err = closed;
  if (err) {
    RemoveName(dir_fd, made_name, fault);
    return err;
  }
  SyncDirectory(dir_fd);
  return 0;
}

// The descriptor, or -1 with err set.
int OpenDirectory(const std::string& directory, const FaultHook& fault, int& err) {
  const auto opened = SystemCall(
      fault, "open", [&] { return ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  err = opened.error();
  return opened.value();
}

std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string KeepEntriesElsewhere(const std::string& directory, const std::string& name,
                                 const std::vector<std::string_view>& pieces,
                                 const FaultHook& fault) {
  int err = ENOENT;
  {
    const Descriptor dir{OpenDirectory(directory, fault, err)};
    if (dir.valid() && (err = WriteBeside(dir.get(), name, pieces, fault)) == 0)
      return directory + "/" + name + ".vemo-unsaved";
  }
  const std::optional<std::string> places[] = {AbsoluteVariable("HOME"),
                                               AbsoluteVariable("TMPDIR").value_or("/tmp")};
  for (const std::optional<std::string>& place : places) {
    if (!place) continue;
    const Descriptor dir{OpenDirectory(*place, fault, err)};
    if (!dir.valid()) continue;
    std::string made;
    err = WriteNewFile(dir.get(), name, pieces, made, fault);
    if (!err) return (*place == "/" ? "" : *place) + "/" + made;
  }
  ThrowFileError(err, "cannot write the entries beside " + Where(directory + "/" + name) +
                          ", in the home directory or in the temp directory");
}

}  // namespace vemo
