// The short guard around every write of a data file: an flock on a small
// file of this user's beside it, ".NAME.vemo-guard", taken by the running
// program's saves and by vemo --add and --clear alike, each for one
// read-change-write only. It is another lock than the one that keeps a
// second full-screen vemo off the list, which is held for the whole run.
//
// Every path to the same file takes the same guard: the name is the one at
// the end of the path's links. A guard file that is not this user's own
// regular file (a link or a file another user planted in a shared
// directory) is not used, and where none can be made (a directory this user
// may not write) the data file itself is flocked instead. flock never meets
// the fcntl locks that keep a second full-screen vemo off the list. The
// kernel drops the lock when its holder dies: nothing a crash leaves ever
// blocks a writer. The guard file is removed as the guard is let go, so
// none is left beside the list.
#pragma once

#include <memory>
#include <string>

#include "platform/core/file_system.h"
#include "platform/posix/fault_hook.h"

namespace vemo {

// How long a writer waits for another one's guard before it gives up with
// an error: far longer than any one save.
inline constexpr int kWriteGuardWaitMs = 10000;

// The guard's file name for a data file, for tests and the README.
std::string WriteGuardPath(const std::string& data_file);

// Waits up to wait_ms for the guard, then holds it until the result goes.
// Throws PlatformError when it cannot be had in that time. Every call it
// makes goes through the fault hook ("open", "fstat", "stat", "lstat",
// "flock", "unlink", "close", "realpath").
std::unique_ptr<WriteGuard> TakeWriteGuard(const std::string& data_file,
                                           int wait_ms = kWriteGuardWaitMs,
                                           const FaultHook& fault = {});

// The same for a data file whose place at the end of its links the caller
// has found already (the instance lock's): real_data_file names the guard,
// which is then the one every other writer of that file takes.
std::unique_ptr<WriteGuard> TakeWriteGuardAt(const std::string& data_file,
                                             const std::string& real_data_file,
                                             int wait_ms = kWriteGuardWaitMs,
                                             const FaultHook& fault = {});

}  // namespace vemo
