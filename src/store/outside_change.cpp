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
#include "store/text_moves.h"

namespace vemo {

TaskStore::OutsideChange TaskStore::TakeOutsideChange() {
  if (!loaded_) return {};
  std::optional<SharedReading> theirs;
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
// is read again, into its lines, beside the texts held here.
std::optional<SharedReading> TaskStore::ReadIfChanged(FileStamp& stamp) {
  stamp = StampOfFile(*files_.OpenFile(file_name_));
  if (stamp == seen_) return std::nullopt;
  return ReadLinesBeside(*files_.OpenFile(file_name_), KnownTexts(), stamp);
}

// The entries, their bases where they differ, then the lines kept after
// them: what another program's write most often still holds.
std::vector<std::string_view> TaskStore::KnownTexts() const {
  std::vector<std::string_view> known;
  for (const SharedText& entry : entries_) known.push_back(*entry);
  for (const SharedText& base : base_changed_)
    known.push_back(base ? std::string_view(*base) : std::string_view());
  known.push_back(*extra_lines_);
  return known;
}

BytePieces TaskStore::PiecesToSave() {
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
    std::optional<SharedReading> theirs = ReadIfChanged(stamp);
    change = TakeIn(std::move(theirs), stamp);
  } catch (const PlatformError& error) {
    if (error.number() != kFileNotFound) throw;
    // Removed: the save makes it again, once the texts kept for the side
    // file are there.
    if (!to_keep_.empty()) KeepAside({}, change);
  }
  NoteSaveMerge(change);
}

void TaskStore::NoteSaveMerge(const OutsideChange& change) {
  save_merge_.taken = save_merge_.taken || change.taken;
  save_merge_.merged = save_merge_.merged || change.merged;
  save_merge_.placed.insert(save_merge_.placed.end(), change.placed.begin(), change.placed.end());
  save_merge_.kept += change.kept;
  if (!change.kept_in.empty()) save_merge_.kept_in = change.kept_in;
}

TaskStore::OutsideChange TaskStore::TakeIn(std::optional<SharedReading> theirs,
                                           const FileStamp& stamp) {
  OutsideChange change;
  if (!to_keep_.empty()) KeepAside({}, change);
  if (!theirs) return change;
  change.taken = true;
  // Theirs as views: of the lines read, or of the texts here the file
  // still holds, which were not read a second time.
  const std::vector<std::string_view> known = KnownTexts();
  TextRows their_rows;
  for (std::size_t n = 0; n < kEntries; ++n) their_rows[n] = TextOf(*theirs, known, n);
  MoveNonEmptyUp(their_rows);
  const std::string_view their_rest = TextOf(*theirs, known, kEntries);

  TextRows rows = their_rows;
  TextRows base = their_rows;
  const bool merging = unsaved();
  std::vector<int> touched;
  if (merging) {
    TextMerge merge = MergeTexts(BaseTexts(), EntryTexts(), their_rows);
    // The texts without a row are on disk beside the list before anything
    // here counts the change as taken.
    KeepAside(std::vector<std::string>(merge.unplaced.begin(), merge.unplaced.end()), change);
    rows = merge.entries;
    base = merge.base;
    touched = std::move(merge.touched);
    change.merged = true;
    change.placed = std::move(merge.placed);
  }
  std::array<bool, kEntries> changed{};
  for (std::size_t n = 0; n < kEntries; ++n) changed[n] = !SameText(rows[n], *entries_[n]);
  TakenTexts taken = TakeTexts(rows, base, their_rest, *theirs);
  // Only once nothing can fail any more, so that a change not taken leaves
  // the undo steps as they were.
  if (merging) {
    // Undo never puts back a text in a row the other program changed.
    for (const int row : touched) history_.Forget(row);
  } else {
    // Nothing here to keep: the file as the start-up load reads it.
    history_.Clear();
  }
  entries_ = std::move(taken.entries);
  base_changed_ = std::move(taken.bases);
  extra_lines_ = std::move(taken.rest);
  seen_ = stamp;
  ShowChangedRows(changed);
  return change;
}

// The merged rows, their bases and the rest, each shared with where it is
// held now (an entry, a base) or moved from the lines read, never copied.
TaskStore::TakenTexts TaskStore::TakeTexts(const TextRows& rows, const TextRows& base,
                                           std::string_view rest, SharedReading& theirs) {
  TextMoves moves;
  for (const SharedText& entry : entries_) moves.Holder(entry);
  for (const SharedText& held : base_changed_) moves.Holder(held);
  moves.Holder(extra_lines_);
  for (std::string& line : theirs.contents.entries) moves.Holder(line);
  moves.Holder(theirs.contents.rest);
  // A base is held only where it differs from the entry; told before any
  // text is taken, since taking a short string moves its bytes.
  std::array<bool, kEntries> own_base{};
  for (std::size_t n = 0; n < kEntries; ++n) own_base[n] = !SameText(base[n], rows[n]);
  TakenTexts taken;
  for (std::size_t n = 0; n < kEntries; ++n) {
    taken.entries[n] = moves.Take(rows[n]);
    if (own_base[n]) taken.bases[n] = moves.Take(base[n]);
  }
  taken.rest = moves.Take(rest);
  return taken;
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

void TaskStore::ShowChangedRows(const std::array<bool, kEntries>& changed) {
  for (int n = 1; n <= kEntries; ++n) {
    if (!changed.at(static_cast<std::size_t>(n - 1))) continue;
    std::string shown = list_field::Shown(Entry(n));
    shown.resize(list_layout::kFieldCells, ' ');
    console_.Locate(list_layout::RowOf(n), list_layout::kTextCol);
    console_.PrintLine(shown);
  }
}

}  // namespace vemo
