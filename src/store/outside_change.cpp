// The task store's side of another program's writes: the file read again,
// loaded or merged, the changed rows shown, and the texts no row has room
// for kept beside the list.
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/core/file_system.h"
#include "store/entry_merge.h"
#include "store/list_codec.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/list_reading.h"
#include "store/task_store.h"

namespace vemo {

TaskStore::OutsideChange TaskStore::TakeOutsideChange() {
  if (!loaded_) return {};
  std::optional<ListContents> theirs;
  FileStamp stamp;
  try {
    theirs = ReadIfChanged(stamp);
  } catch (const PlatformError&) {
    return {};  // gone or unreadable for now: what is shown stays
  }
  return TakeIn(std::move(theirs), stamp);
}

TaskStore::OutsideChange TaskStore::TakeSaveMerge() { return std::exchange(save_merge_, {}); }

// Hashed as it is read, the file is held only when it has changed; then it
// is read again, into its lines.
std::optional<ListContents> TaskStore::ReadIfChanged(FileStamp& stamp) {
  stamp = StampOfFile(*files_.OpenFile(file_name_));
  if (stamp == seen_) return std::nullopt;
  ListContents theirs = ReadLines(*files_.OpenFile(file_name_), stamp);
  MoveNonEmptyUp(theirs.entries);
  return theirs;
}

BytePieces TaskStore::PiecesToSave() {
  save_merge_ = {};
  // A writer that takes no guard (an editor, a sync tool) may write while
  // the pieces are made: then the file is taken in again, a few times at
  // most, so the rename goes over nothing this program has not merged. The
  // key traps are served as the entries go out, so a command started now
  // changes what is written.
  for (int round = 1;; ++round) {
    TakeInBeforeSave();
    for (int n = 0; n < kEntries; ++n) service_point_();
    if (round == 3 || !files_.ChangedOnDisk(file_name_)) return Pieces();
  }
}

void TaskStore::TakeInBeforeSave() {
  if (!loaded_) return;
  OutsideChange change;
  try {
    FileStamp stamp;
    std::optional<ListContents> theirs = ReadIfChanged(stamp);
    change = TakeIn(std::move(theirs), stamp);
  } catch (const PlatformError& error) {
    if (error.number() != kFileNotFound) throw;
    // Removed: the save makes it again, once the texts kept for the side
    // file are there.
    if (!to_keep_.empty()) KeepAside({}, change);
  }
  save_merge_.taken = save_merge_.taken || change.taken;
  save_merge_.merged = save_merge_.merged || change.merged;
  save_merge_.placed.insert(save_merge_.placed.end(), change.placed.begin(), change.placed.end());
  save_merge_.kept += change.kept;
  if (!change.kept_in.empty()) save_merge_.kept_in = change.kept_in;
}

TaskStore::OutsideChange TaskStore::TakeIn(std::optional<ListContents> theirs,
                                           const FileStamp& stamp) {
  OutsideChange change;
  if (!to_keep_.empty()) KeepAside({}, change);
  if (!theirs) return change;
  // The entries shown before are moved aside, not copied: a large one is
  // never held twice more than the file's own lines make it.
  std::array<std::string, kEntries> before;
  change.taken = true;
  if (!unsaved()) {
    // Nothing here to keep: the file as the start-up load reads it.
    before = std::exchange(entries_, std::move(theirs->entries));
    base_changed_ = {};
    history_.Clear();
  } else {
    EntryMerge merge = MergeEntries(Base(), entries_, theirs->entries);
    // The texts without a row are on disk beside the list before anything
    // here counts the change as taken.
    KeepAside(std::move(merge.unplaced), change);
    before = std::exchange(entries_, std::move(merge.entries));
    SetBase(std::move(merge.base));
    // Undo never puts back a text in a row the other program changed.
    for (const int row : merge.touched) history_.Forget(row);
    change.merged = true;
    change.placed = std::move(merge.placed);
  }
  extra_lines_ = std::move(theirs->rest);
  seen_ = stamp;
  ShowChangedRows(before);
  return change;
}

// Texts the side file already holds from this run go there once, however
// often the file they came from changes again.
void TaskStore::KeepAside(std::vector<std::string> texts, OutsideChange& change) {
  for (std::string& text : texts)
    if (!kept_.count(text)) to_keep_.push_back(std::move(text));
  if (to_keep_.empty()) return;
  const std::string path = file_name_ + kKeptSuffix;
  std::string bytes;
  try {
    bytes = files_.ReadFile(path);
  } catch (const PlatformError& error) {
    if (error.number() != kFileNotFound) throw;
  }
  for (const std::string& text : to_keep_) bytes += text + "\r\n";
  files_.ReplaceFileBeside(file_name_, path, bytes);
  change.kept_in = path;
  change.kept += to_keep_.size();
  for (std::string& text : to_keep_) kept_.insert(std::move(text));
  to_keep_.clear();
}

void TaskStore::ShowChangedRows(const std::array<std::string, kEntries>& before) {
  for (int n = 1; n <= kEntries; ++n) {
    const std::string& entry = Entry(n);
    if (entry == before.at(static_cast<std::size_t>(n - 1))) continue;
    std::string shown = list_field::Shown(entry);
    shown.resize(list_layout::kFieldCells, ' ');
    console_.Locate(list_layout::RowOf(n), list_layout::kTextCol);
    console_.PrintLine(shown);
  }
}

}  // namespace vemo
