#include "platform/posix/files/data_file_preparation.h"

#include <memory>

#include "platform/core/errors.h"
#include "platform/posix/directory_names.h"
#include "platform/posix/files/interrupted_save.h"

namespace vemo {

std::vector<std::string> PrepareDataFile(const std::string& data_file, const InstanceLock& lock,
                                         const FaultHook& fault, int guard_wait_ms) {
  if (lock.state() != InstanceLock::State::kHeld) return {};
  std::unique_ptr<WriteGuard> guard;
  try {
    guard = TakeWriteGuardAt(data_file, lock.RealDataFile(), guard_wait_ms, fault);
  } catch (const PlatformError&) {
    // Held for seconds by a writer that is still there (a one-shot --add
    // takes the guard, not the instance lock): its temporary and its
    // in-place save's copy are its own, and stay for the next start.
    return {};
  }
  // Listed under the guard: while it is held no writer has a temporary or
  // a copy of its own beside the file, so each one listed is a killed save's.
  // Where no guard can be made (a file system without locks) no writer is
  // guarded either, and a copy is taken for a killed save's as before.
  const auto names = NamesInDirectory(lock.directory(), fault);
  if (!names) return {};
  if (guard) lock.RemoveStaleSaveTemporaries(*names);
  // Before the file is read: a save killed halfway may have cut it.
  return RepairInterruptedSaves(data_file, lock.directory(), lock.real_name(), *names, fault);
}

}  // namespace vemo
