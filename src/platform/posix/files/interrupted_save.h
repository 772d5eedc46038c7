// A start after an in-place save that did not finish (the program killed or
// the machine stopped while it wrote): its copy, NAME.vemo-copy-XXXXXX, is
// still beside the data file, and the file may hold new bytes up to where
// the writing stopped and old ones after them. The file is brought back to
// what it held before that save, or to the new entries when they were all
// written and only the length was not yet cut; then the copy goes. A copy
// of a file that something else has written since is removed and leaves the
// file alone, unless it is still the same file: then the copy stays, and the
// user is told where it is.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/fault_hook.h"

namespace vemo {

// Only while the instance lock and the write guard (where one can be made)
// are held, so no running save's copy is taken: a one-shot --add or --clear
// holds the guard alone.
// Returns what the user is to be told, a line a copy; none when nothing.
// Its calls go through the fault hook, so a test can fail any of them.
std::vector<std::string> RepairInterruptedSaves(const std::string& data_file,
                                                const FaultHook& fault = {});

// The same where the caller has found the file's place and listed it:
// dir_fd the directory at the end of the file's links (a bare O_PATH
// descriptor will do), name the file's name in it, names every name the
// directory held, listed while the lock was held. data_file names the file
// in what is told.
std::vector<std::string> RepairInterruptedSaves(const std::string& data_file, int dir_fd,
                                                const std::string& name,
                                                const std::vector<std::string>& names,
                                                const FaultHook& fault = {});

}  // namespace vemo
