// What a saved file keeps of the file it replaces: owner and group,
// permission bits, and every extended attribute, which carries the POSIX
// ACLs (system.posix_acl_access) and security labels. A new file made by
// the user otherwise belongs to the user's own group and loses the ACL,
// cutting off the people the file was shared with (or, with an ACL's mask
// turned into group bits, letting more in).
#pragma once

#include <sys/stat.h>

#include "platform/posix/system_call.h"

namespace vemo {

// Whether a new file got everything the old one has, or the errno of a
// failure that fails the save (a full disk while setting an attribute).
// Not everything (the group, an attribute the user may not set): the
// caller saves into the old file itself instead, which keeps all of it.
using KeptAll = SystemCallResult<bool>;

// Gives the new file (new_fd) the old file's (old_fd, old) owner, group,
// attributes and mode. When the owner cannot be given, the group is given
// alone.
KeptAll KeepOwnerModeAndAttributes(int old_fd, const struct stat& old, int new_fd,
                                   const FaultHook& fault);

}  // namespace vemo
