// The data file made ready at the start, while the instance lock is held:
// the temporaries of killed saves removed, a save cut short repaired, before
// the list is read. Both look at the directory at the end of the file's
// links, as the lock found it; the directory is listed once for both.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/fault_hook.h"
#include "platform/posix/files/write_guard.h"
#include "platform/posix/instance_lock.h"

namespace vemo {

// Takes the write guard for the scans, since a one-shot --add or --clear
// may be saving right now: its temporary is not stale, and its file is not
// a save cut short. A guard another writer holds for longer than
// guard_wait_ms leaves its temporaries and its copies for the next start,
// where that writer is done or gone. Returns what the user is to be told. Nothing is done
// unless the lock is held. Its calls go through the fault hook, the stale
// temporaries' through the lock's.
std::vector<std::string> PrepareDataFile(const std::string& data_file, const InstanceLock& lock,
                                         const FaultHook& fault = {},
                                         int guard_wait_ms = kWriteGuardWaitMs);

}  // namespace vemo
