#include "platform/posix/files/attribute_copy.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/system_call.h"

namespace vemo {
namespace {

bool KeepOwnerAndGroup(const struct stat& old, int new_fd, const FaultHook& fault) {
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return true;
  if (SystemCall(fault, "fchown", [&] { return ::fchown(new_fd, old.st_uid, old.st_gid); }).ok())
    return true;
  // Another user's file: the owner stays ours, but the group, which is who
  // the file is shared with, can be kept when we belong to it.
  return SystemCall(fault, "fchown",
                    [&] { return ::fchown(new_fd, static_cast<uid_t>(-1), old.st_gid); })
      .ok();
}

// The names of the old file's attributes, NUL-separated; empty when the file
// system keeps none.
bool AttributeNames(int fd, std::vector<char>& names, const FaultHook& fault) {
  for (;;) {
    const auto size = SystemCall(fault, "flistxattr", [&] { return ::flistxattr(fd, nullptr, 0); });
    if (!size.ok()) return size.error() == ENOTSUP;
    names.resize(static_cast<std::size_t>(size.value()));
    if (size.value() == 0) return true;
    const auto got = SystemCall(fault, "flistxattr",
                                [&] { return ::flistxattr(fd, names.data(), names.size()); });
    if (got.ok()) {
      names.resize(static_cast<std::size_t>(got.value()));
      return true;
    }
    if (got.error() != ERANGE) return false;  // ERANGE: the list grew; ask again
  }
}

// A failure that a new try could cure or that is the disk's (no space) fails
// the save; one of permission or support means the attribute cannot be put
// on a new file.
KeptAll SetFailure(int err) {
  return err == ENOSPC || err == EDQUOT || err == EIO ? KeptAll::Failed(err) : KeptAll::Done(false);
}

KeptAll CopyAttribute(int old_fd, const char* name, int new_fd, const FaultHook& fault) {
  std::vector<char> value;
  for (;;) {
    const auto size =
        SystemCall(fault, "fgetxattr", [&] { return ::fgetxattr(old_fd, name, nullptr, 0); });
    if (!size.ok()) return KeptAll::Done(size.error() == ENODATA);  // ENODATA: removed meanwhile
    value.resize(static_cast<std::size_t>(size.value()));
    const auto got = SystemCall(
        fault, "fgetxattr", [&] { return ::fgetxattr(old_fd, name, value.data(), value.size()); });
    if (got.ok()) {
      value.resize(static_cast<std::size_t>(got.value()));
      break;
    }
    if (got.error() != ERANGE) return KeptAll::Done(false);
  }
  const auto set = SystemCall(
      fault, "fsetxattr", [&] { return ::fsetxattr(new_fd, name, value.data(), value.size(), 0); });
  return set.ok() ? KeptAll::Done(true) : SetFailure(set.error());
}

}  // namespace

KeptAll KeepOwnerModeAndAttributes(int old_fd, const struct stat& old, int new_fd,
                                   const FaultHook& fault) {
  if (!KeepOwnerAndGroup(old, new_fd, fault)) return KeptAll::Done(false);
  std::vector<char> names;
  if (!AttributeNames(old_fd, names, fault)) return KeptAll::Done(false);
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    if (const KeptAll kept = CopyAttribute(old_fd, name.c_str(), new_fd, fault);
        !kept.ok() || !kept.value())
      return kept;
  }
  // Last: a change of owner clears the set-id bits, and with an ACL the
  // group bits are its mask, which the old mode holds.
  const auto changed =
      SystemCall(fault, "fchmod", [&] { return ::fchmod(new_fd, old.st_mode & 07777); });
  return changed.ok() ? KeptAll::Done(true) : KeptAll::Failed(changed.error());
}

}  // namespace vemo
