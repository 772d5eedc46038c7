#include "store/task_store.h"

#include <memory>
#include <new>
#include <optional>

#include "platform/core/console.h"
#include "platform/core/error_recovery.h"
#include "platform/core/file_system.h"
#include "store/entry_merge.h"
#include "store/list_codec.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/list_reading.h"
#include "store/quiet_thread.h"
#include "store/replaced_file_look.h"
#include "store/written_digest.h"

namespace vemo {

TaskStore::TaskStore(FileSystem& files, Console& console, std::function<void()> service_point,
                     ErrorRecovery& recovery)
    : files_(files),
      console_(console),
      service_point_(std::move(service_point)),
      recovery_(recovery) {}

const std::string& TaskStore::Entry(int n) const {
  return *entries_.at(static_cast<std::size_t>(n - 1));
}

bool TaskStore::unsaved() const {
  for (std::size_t n = 0; n < entries_.size(); ++n)
    if (base_changed_[n] && !SameText(*base_changed_[n], *entries_[n])) return true;
  return false;
}

TextRows TaskStore::BaseTexts() const {
  TextRows base;
  for (std::size_t n = 0; n < entries_.size(); ++n)
    base[n] = base_changed_[n] ? *base_changed_[n] : *entries_[n];
  return base;
}

TextRows TaskStore::EntryTexts() const {
  TextRows texts;
  for (std::size_t n = 0; n < entries_.size(); ++n) texts[n] = *entries_[n];
  return texts;
}

void TaskStore::SetEntry(int n, std::string text) {
  SharedText& entry = entries_.at(static_cast<std::size_t>(n - 1));
  if (*entry == text) return;
  // Each text is held once, by the entry, the undo steps and the base alike.
  SharedText& base = base_changed_.at(static_cast<std::size_t>(n - 1));
  if (!base) base = entry;
  SharedText after = std::make_shared<const std::string>(std::move(text));
  history_.Record(n, entry, after);
  entry = std::move(after);
}

std::optional<int> TaskStore::UndoChange() {
  const std::optional<EntryHistory::Change> change = history_.Undo();
  if (!change) return std::nullopt;
  entries_.at(static_cast<std::size_t>(change->entry - 1)) = change->before;
  return change->entry;
}

std::optional<int> TaskStore::RedoChange() {
  const std::optional<EntryHistory::Change> change = history_.Redo();
  if (!change) return std::nullopt;
  entries_.at(static_cast<std::size_t>(change->entry - 1)) = change->after;
  return change->entry;
}

std::array<SharedText, TaskStore::kEntries> TaskStore::NoTexts() {
  std::array<SharedText, kEntries> none;
  none.fill(NoText());
  return none;
}

void TaskStore::LoadList() {
  SharedReading read;
  FileStamp stamp;
  recovery_.UntilDone([&] {
    const std::unique_ptr<FileReader> file = files_.OpenFile(file_name_);
    // Read beside the texts held: a load after a save that does not read
    // back as written takes from them what the file still holds.
    read = ReadLinesBeside(*file, KnownTexts(), stamp);
  });
  const std::vector<std::string_view> known = KnownTexts();
  TextRows rows;  // a file that ends early gives empty entries for its missing lines
  for (std::size_t n = 0; n < entries_.size(); ++n) rows[n] = TextOf(read, known, n);
  TakenTexts taken = TakeTexts(rows, rows, TextOf(read, known, kEntries), read);
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    entries_[n] = std::move(taken.entries[n]);
    service_point_();
  }
  extra_lines_ = std::move(taken.rest);
  MoveNonEmptyUp(entries_);
  base_changed_ = {};
  seen_ = stamp;
  history_.Clear();  // the entries may have moved up
  loaded_ = true;
  ShowEntries();
}

void TaskStore::ReadBack(WrittenDigest* made, bool read_meanwhile) {
  // The key traps are served as a load serves them, before the file is
  // looked at: a command that changes an entry meanwhile makes the file
  // differ from the entries, and the file is loaded.
  for (int n = 0; n < kEntries; ++n) service_point_();
  // An entry that a load would read otherwise (a CR, an LF or a Ctrl-Z of
  // its own) makes the file loaded too. Without the save's digest it is
  // told in the comparison's one pass over the file, from the bytes just
  // read, not in passes of its own over a large entry.
  const PieceCheck loads_back = [](std::size_t piece, std::string_view bytes) {
    return !IsEntryPiece(piece) || LoadsBackAsWritten(bytes);
  };
  std::optional<FileStamp> written;
  recovery_.UntilDone([&] {
    const BytePieces pieces = Pieces();
    const PiecesDigest* digest = made != nullptr ? made->Of(pieces) : nullptr;
    written.reset();
    if (digest != nullptr && !digest->loads_back) return;  // then loaded below
    // Read back already, from the system's cache while the disk took it, and
    // still the file under the name: it is not read a second time.
    if (digest != nullptr && read_meanwhile && !files_.ChangedOnDisk(file_name_)) {
      written = digest->stamp;
      return;
    }
    const std::unique_ptr<FileReader> file = files_.OpenFile(file_name_);
    FileStamp stamp;
    if (digest != nullptr ? FileHolds(*file, pieces) : FileHolds(*file, pieces, stamp, loads_back))
      written = digest != nullptr ? digest->stamp : stamp;
  });
  if (!written) return LoadList();
  // What a load of these bytes gives, from the entries already here.
  MoveNonEmptyUp(entries_);
  base_changed_ = {};
  seen_ = *written;
  history_.Clear();
  loaded_ = true;
  ShowEntries();
}

void TaskStore::ShowEntries() {
  for (int n = 1; n <= kEntries; ++n) {
    console_.Locate(list_layout::RowOf(n), list_layout::kTextCol);
    console_.PrintLine(list_field::Shown(Entry(n)));
  }
}

BytePieces TaskStore::Pieces() const { return EncodedPieces(EntryTexts(), *extra_lines_); }

std::vector<SharedText> TaskStore::HeldTexts() const {
  std::vector<SharedText> texts(entries_.begin(), entries_.end());
  texts.push_back(extra_lines_);
  return texts;
}

// Making the pieces, writing them or reading them back: when memory runs
// out in any of these the entries in memory are whole, and the old file is
// either as it was or holds them.
std::optional<PlatformError> TaskStore::SaveListOnce() {
  return recovery_.Once(
      [&] {
        // Under the guard up to the read-back, so the entries loaded back
        // are the ones written.
        const std::unique_ptr<WriteGuard> guard = files_.GuardWrites(file_name_);
        save_merge_ = {};
        if (loaded_ && HeldBytes() >= kBytesWorthAThread && SaveLookingMeanwhile()) return;
        const BytePieces pieces = PiecesToSave();
        // What the read-back needs besides the file, worked out while the
        // disk takes the bytes.
        WrittenDigest digest(pieces, HeldTexts());
        files_.ReplaceFileMeanwhile(file_name_, pieces, [&digest] { digest.Start(); });
        ReadBack(&digest);
      },
      file_name_);
}

// A large list on the rename path: before the write only the cheap look
// (the file's identity, size and time of change), and the look at its bytes
// while the disk takes the new ones (store/replaced_file_look.h), so that a
// change made meanwhile is still seen, never written over. False when the
// file was not replaced, because it changed after all or is written in
// place: nothing has changed then, and the plain save follows, whose look
// takes the change in.
bool TaskStore::SaveLookingMeanwhile() {
  if (files_.ChangedOnDisk(file_name_)) {
    TakeInBeforeSave();
  } else if (!to_keep_.empty()) {
    OutsideChange change;
    KeepAside({}, change);
    NoteSaveMerge(change);
  }
  for (int n = 0; n < kEntries; ++n) service_point_();
  const BytePieces pieces = Pieces();
  WrittenDigest digest(pieces, HeldTexts());
  ReplacedFileLook look(seen_, digest, pieces);
  if (!files_.ReplaceFileWatched(file_name_, pieces, look)) return false;
  LetGo(look.TakeOld());
  ReadBack(&digest, look.ReadBackMeanwhile());
  return true;
}

// The system frees a large file's cached pages at its last close, which
// would keep the save's end waiting.
void TaskStore::LetGo(std::unique_ptr<FileReader> replaced) {
  FinishLastSave();
  if (replaced == nullptr) return;
  // Without a thread, or the memory to hand it over, it is closed here, as
  // the function goes: the file is saved either way.
  try {
    std::shared_ptr<FileReader> held(std::move(replaced));
    letting_go_ = StartQuietThread([held = std::move(held)]() mutable { held.reset(); });
  } catch (const std::bad_alloc&) {
  }
}

void TaskStore::FinishLastSave() {
  if (letting_go_.joinable()) letting_go_.join();
}

TaskStore::~TaskStore() { FinishLastSave(); }

std::size_t TaskStore::HeldBytes() const {
  std::size_t bytes = extra_lines_->size();
  for (const SharedText& entry : entries_) bytes += entry->size();
  return bytes;
}

std::optional<PlatformError> TaskStore::KeepElsewhereOnce(std::string& where) {
  return recovery_.Once(
      [&] {
        // The key traps are served as a save serves them while its pieces
        // are made; then the entries go out from where they are held.
        for (int n = 0; n < kEntries; ++n) service_point_();
        where = files_.KeepElsewhere(file_name_, Pieces());
      },
      file_name_);
}

void TaskStore::SaveList() {
  recovery_.UntilDone(
      [&] {
        const std::unique_ptr<WriteGuard> guard = files_.GuardWrites(file_name_);
        save_merge_ = {};
        files_.ReplaceFile(file_name_, PiecesToSave());
      },
      During::kSave);
  ReadBack();
}

}  // namespace vemo
