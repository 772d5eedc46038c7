// The thirteen task entries and the data file that keeps them between runs.
//
// LoadList reads the file's first thirteen lines, moves the non-empty
// entries up and prints them into the list rows; SaveList writes the entries
// back (each followed by CR LF) and reads the file back. Lines after the
// thirteenth, which a file edited by hand may hold, are not shown, but a
// save writes them back after the entries byte for byte, so none is lost.
// The file is read a piece at a time and written from the pieces where they
// are held, so a large line is in memory once, never as a second copy of
// the file. The key traps are served between the lines of a load and as a
// save makes its pieces, so a command started during a save changes what it
// writes.
//
// Other programs write the file too (vemo --add, editors, sync tools).
// TakeOutsideChange takes such a change while the program runs: loaded as
// the start-up load loads it when nothing here is unsaved, else merged
// with the unsaved entries (store/entry_merge.h). Every save takes the
// file's write guard and, under it, the change of a writer that came
// before it, so the save never writes over a change it has not merged.
// What the merge finds no row for goes to a file beside the list,
// NAME.vemo-kept, one line each, as a list file holds them. A file read
// while entries are held (another program's change, a load after a save)
// is read beside them (store/list_reading.h): a text it still holds is not
// read again but moved to where the load or the merge puts it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_system.h"
#include "store/content_hash.h"
#include "store/entry_history.h"
#include "store/move_non_empty_up.h"
#include "store/text_moves.h"

namespace vemo {

class Console;
class ErrorRecovery;
struct ListContents;
struct SharedReading;
class WrittenDigest;
// The thirteen entries' texts, as views of where they are held.
using TextRows = std::array<std::string_view, 13>;

class TaskStore {
 public:
  static constexpr int kEntries = 13;
  static constexpr const char* kDefaultFileName = "VEMO.DAT";
  static constexpr const char* kKeptSuffix = ".vemo-kept";

  // What taking in another program's change did.
  struct OutsideChange {
    bool taken = false;   // the file was not as last seen: the entries may have changed
    bool merged = false;  // merged with unsaved entries, not loaded
    // Rows (1 to 13) where a text of theirs went because its own row holds
    // a different change made here.
    std::vector<int> placed;
    // The file beside the list that got the texts no row had room for;
    // empty when none.
    std::string kept_in;
    std::size_t kept = 0;  // how many texts went there
  };

  // The store reads and writes the data file through `files`, retried by
  // `recovery`, calls `service_point` between lines (where the key traps
  // are served) and shows the entries on `console`.
  TaskStore(FileSystem& files, Console& console, std::function<void()> service_point,
            ErrorRecovery& recovery);
  ~TaskStore();
  TaskStore(const TaskStore&) = delete;
  TaskStore& operator=(const TaskStore&) = delete;

  void SetFileName(std::string name) { file_name_ = std::move(name); }
  const std::string& file_name() const { return file_name_; }

  void LoadList();
  void SaveList();
  // SaveList without the retry: the write is tried once. Nothing when it
  // went through (and the file was read back), else why it failed; the
  // entries and the old file are then as they were. Running out of memory
  // on the way is such a failure (error 7), not the end of the program.
  std::optional<PlatformError> SaveListOnce();
  // Waits for what a save leaves to finish on its own: the close, on a
  // thread of its own, of the large file it replaced, whose cached pages
  // the system frees then. The next such save and the store's end wait too.
  void FinishLastSave();
  // The entries written once to a file of the program's own when the data
  // file must not or cannot take them (FileSystem::KeepElsewhere), without
  // loading them back. Nothing when they went there, and `where` names the
  // file; else why they could go nowhere.
  std::optional<PlatformError> KeepElsewhereOnce(std::string& where);

  // Whether a load has gone through: until then the entries are not the
  // file's, and saving them would put empty lines over it.
  bool loaded() const { return loaded_; }

  // Reads the file as it is now and takes in another program's change,
  // then shows the rows that changed (in the console colours in force).
  // Nothing is taken when the file is as last seen, gone or unreadable (the
  // next save makes it again). Throws PlatformError when the texts without
  // a row cannot be written beside the list; they are kept and tried again.
  OutsideChange TakeOutsideChange();
  // What the last save took in before it wrote, and forgets it.
  OutsideChange TakeSaveMerge();
  // Whether F1 or F4 changed an entry since the last load.
  bool unsaved() const;

  // Entries are numbered 1 to 13.
  const std::string& Entry(int n) const;
  // A change that changes the text is a step of the undo history.
  void SetEntry(int n, std::string text);

  // Takes back the last change (or makes the last undone one again) and
  // returns the entry it changed; nothing when there is none. A load starts
  // the history afresh.
  std::optional<int> UndoChange();
  std::optional<int> RedoChange();

 private:
  void ShowEntries();
  void ShowChangedRows(const std::array<bool, kEntries>& changed);
  // The file read now, when it is not as last seen, beside KnownTexts():
  // its lines (not yet moved up) and the rest; stamp is what it was read as.
  std::optional<SharedReading> ReadIfChanged(FileStamp& stamp);
  std::vector<std::string_view> KnownTexts() const;
  // Their change, if any, taken in.
  OutsideChange TakeIn(std::optional<SharedReading> theirs, const FileStamp& stamp);
  struct TakenTexts {
    std::array<SharedText, kEntries> entries;
    std::array<SharedText, kEntries> bases;
    SharedText rest;
  };
  static std::array<SharedText, kEntries> NoTexts();
  TakenTexts TakeTexts(const TextRows& rows, const TextRows& base, std::string_view rest,
                       SharedReading& theirs);
  // Under the write guard: the file's change taken in, then the pieces to
  // write, which are the entries and the lines kept after them, where they
  // are.
  BytePieces PiecesToSave();
  void TakeInBeforeSave();
  // What a save took in, added to what it took in before (save_merge_).
  void NoteSaveMerge(const OutsideChange& change);
  bool SaveLookingMeanwhile();
  std::size_t HeldBytes() const;
  void LetGo(std::unique_ptr<FileReader> replaced);
  // Each entry and CR LF, then the lines kept after them.
  BytePieces Pieces() const;
  // After a save: the file is read back a piece at a time and compared with
  // the pieces written. When it holds them the entries become what a load
  // of it gives, with no second copy; otherwise it is loaded. A read that
  // fails leaves the entries as they are. The save's digest of the pieces,
  // when they are still the ones written, gives their stamp; read_meanwhile
  // says the save read the file back before the rename, and then only its
  // status is looked at (ReplacedFileLook::ReadBackMeanwhile).
  void ReadBack(WrittenDigest* made = nullptr, bool read_meanwhile = false);
  // The texts the pieces are views of.
  std::vector<SharedText> HeldTexts() const;
  // Theirs' texts without a row appended to the file beside the list.
  void KeepAside(std::vector<std::string> texts, OutsideChange& change);

  FileSystem& files_;
  Console& console_;
  std::function<void()> service_point_;
  ErrorRecovery& recovery_;
  std::string file_name_;
  bool loaded_ = false;
  // Shared with the undo steps and the bases that hold the same text.
  std::array<SharedText, kEntries> entries_ = NoTexts();
  // The file's entries as last loaded, row for row as entries_ holds them:
  // what the next change of the file is merged against. Held only for the
  // rows where it differs from the entry, so a large entry is not held a
  // second time as its own base, and shared with the undo steps, so a
  // large text replaced here is held once.
  std::array<SharedText, kEntries> base_changed_{};
  TextRows BaseTexts() const;
  TextRows EntryTexts() const;
  // The file as last read or written, by its size and hash: the file's
  // bytes are never held to tell whether it has changed.
  FileStamp seen_;
  std::vector<std::string> to_keep_;  // texts the side file could not take yet
  std::set<std::string> kept_;        // texts the side file holds from this run
  OutsideChange save_merge_;
  // The file's bytes after its thirteenth line, written back as they are.
  SharedText extra_lines_ = NoText();
  EntryHistory history_;
  std::thread letting_go_;  // closing the file the last save replaced
};

}  // namespace vemo
