// What a saved file keeps of the file it replaces: owner and group,
// permission bits, and every extended attribute, which carries the POSIX
// ACLs (system.posix_acl_access) and security labels. A new file made by
// the user otherwise belongs to the user's own group and loses the ACL,
// cutting off the people the file was shared with (or, with an ACL's mask
// turned into group bits, letting more in).
#pragma once

#include <sys/stat.h>

#include "platform/posix/fault_hook.h"

namespace vemo {

// KeepOwnerModeAndAttributes could not give the new file everything (the
// group, an attribute the user may not set): the caller saves into the old
// file itself instead, which keeps all of it.
inline constexpr int kCannotKeepAll = -1;

// Gives the new file (new_fd) the old file's (old_fd, old) owner, group,
// attributes and mode. When the owner cannot be given, the group is given
// alone. Returns 0 when all is kept, kCannotKeepAll, or the errno of a
// failure that fails the save (a full disk while setting an attribute).
int KeepOwnerModeAndAttributes(int old_fd, const struct stat& old, int new_fd,
                               const FaultHook& fault);

}  // namespace vemo
