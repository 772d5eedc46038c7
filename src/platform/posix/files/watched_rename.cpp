/*
 * Builds the callbacks that a rename runs at its stages, either for a watch or for a plain notice.
 * In the watched form, written hands readers to the watch, may_rename asks for its consent and
 * renamed stores the new status; WatchedRename carries state between them and to the caller.
 */
#include "platform/posix/files/watched_rename.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/posix/files/replaced_file_reader.h"
#include "platform/posix/system_call.h"

namespace vemo {

RenameSteps WatchedSteps(ReplaceWatch& watch, int old_fd, const struct stat* old,
                         const std::string& target, const FaultHook& fault, WatchedRename& kept) {
  // The steps run after this function returns and hold only pointers, so the objects behind them,
  // old included, must live until then.
  ReplaceWatch* const watching = &watch;
  WatchedRename* const state = &kept;
  const std::string* const name = &target;
  const FaultHook* const hook = &fault;
  RenameSteps steps;
  steps.written = [watching, state, name, hook, old_fd, old](int temp_fd) {
    std::unique_ptr<FileReader> replaced;
    if (old != nullptr) {
      replaced = ReplacedFileReader::Open(old_fd, old->st_size, *name, *hook);
      state->no_look = replaced == nullptr;
    }
    // The new file's size is its length: the offset the write left.
    const off_t size =
        SystemCall(*hook, "lseek", [temp_fd] { return ::lseek(temp_fd, 0, SEEK_CUR); }).value();
    std::unique_ptr<FileReader> made =
        size >= 0 ? ReplacedFileReader::Open(temp_fd, size, *name, *hook) : nullptr;
    watching->Written(std::move(replaced), std::move(made));
  };
  // When no_look is set the watch is not asked at all, and the answer is no.
  steps.may_rename = [watching, state] { return !state->no_look && watching->MayReplace(); };
  steps.renamed = [state](const struct stat& st) { state->written = st; };
  return steps;
}

RenameSteps PlainSteps(const std::function<void()>& written) {
  RenameSteps steps;
  // Holds the caller's function by reference, so it must outlive the steps; an empty one is
  // skipped.
  steps.written = [&written](int /*temp_fd*/) {
    if (written) written();
  };
  return steps;
}

}  // namespace vemo
