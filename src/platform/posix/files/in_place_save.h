// The save of a file that has more than one name (hard links), or whose
// group or attributes a new file could not get: a rename would give only
// this name the new entries and leave the others with the old ones, so the
// file itself is written, keeping its inode and so all it has.
//
// First its old bytes go to a copy beside it, NAME.vemo-copy-XXXXXX, with a
// record of the save (save_copy_record.h), made durable; then the new bytes
// go over the old ones, the length is cut and the file is made durable; then
// the copy is removed. A crash in between leaves the copy, and the next
// start brings the file back from it (interrupted_save.h). A write that
// fails halfway puts the old bytes back from the copy; only when that fails
// too does the copy stay, and the report names it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/fault_hook.h"

namespace vemo {

// The copy of a file NAME is NAME + this + six letters or digits.
inline constexpr std::string_view kSaveCopyInfix = ".vemo-copy-";

// fd is the old file open for reading and writing, dir_fd its directory,
// target its path for the report; the new bytes are the pieces, one after
// another. Neither the old bytes nor the new ones are held a second time:
// the copy is made and put back a chunk at a time, and the pieces are
// written from where they are. A failure throws the save's PlatformError
// (save_error.h), naming the copy when it stays.
void SaveInPlace(int dir_fd, const std::string& name, int fd,
                 const std::vector<std::string_view>& pieces, const std::string& target,
                 const FaultHook& fault);

}  // namespace vemo
