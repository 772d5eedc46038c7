// Symbolic links as a shared directory makes them dangerous. In a sticky
// world-writable directory (/tmp) anyone may plant a link named like the
// user's data file; following it would write the user's entries over
// whatever it points at. The kernel refuses such links only when
// fs.protected_symlinks is set, so the program applies the same rule
// itself, whatever the setting: a link in a sticky world-writable directory
// is followed only when it belongs to the user or to the directory's owner.
#pragma once

#include <string>

#include "platform/posix/fault_hook.h"

namespace vemo {

// Walks the path's components as the kernel would and throws a lasting
// PlatformError 70 at the first link that the rule refuses. Opens nothing
// and follows nothing itself: the file is then opened through the kernel.
// Parts that do not exist, or that the user may not look into, end the walk
// quietly; the open meets them and reports them. Any other failure of a
// look (an I/O error) throws the PlatformError of its errno: a link that
// could not be checked is never followed unchecked. Each look goes through
// the fault hook ("lstat", "stat", "readlink").
void RefuseOtherUsersLinks(const std::string& path, const FaultHook& fault = {});

// The same rule for a file that is written into where it is, as
// fs.protected_regular and fs.protected_fifos apply it to an open that may
// create the file: in a sticky world-writable directory, a regular file or
// FIFO that belongs to neither the user nor the directory's owner may have
// been put there to catch what is written, and is refused with the same
// lasting PlatformError 70. `fd` is the file as it was opened at path. A
// look that fails ("fstat", "stat") throws the PlatformError
// of its errno: the file is not written into unchecked.
void RefuseOtherUsersFile(int fd, const std::string& path, const FaultHook& fault = {});

}  // namespace vemo
