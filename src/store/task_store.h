// The thirteen task entries and the data file that keeps them between runs.
//
// LoadList reads the file's first thirteen lines, moves the non-empty
// entries up and prints them into the list rows; SaveList writes the entries
// back (each followed by CR LF) and loads them again. Lines after the
// thirteenth, which a file edited by hand may hold, are not shown, but a
// save writes them back after the entries byte for byte, so none is lost.
// The key traps are served between the lines of both, so a command started
// during a save changes the lines not yet written.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/errors.h"
#include "store/entry_history.h"

namespace vemo {

class Console;
class ErrorRecovery;
class FileSystem;

class TaskStore {
 public:
  static constexpr int kEntries = 13;
  static constexpr const char* kDefaultFileName = "VEMO.DAT";

  // The store reads and writes the data file through `files`, retried by
  // `recovery`, calls `service_point` between lines (where the key traps
  // are served) and shows the entries on `console`.
  TaskStore(FileSystem& files, Console& console, std::function<void()> service_point,
            ErrorRecovery& recovery);

  void SetFileName(std::string name) { file_name_ = std::move(name); }
  const std::string& file_name() const { return file_name_; }

  void LoadList();
  void SaveList();
  // SaveList without the retry: the write is tried once. Nothing when it
  // went through (and the file was loaded back), else why it failed; the
  // entries and the old file are then as they were. Running out of memory
  // on the way is such a failure (error 7), not the end of the program.
  std::optional<PlatformError> SaveListOnce();
  // The entries written once to a file of the program's own when the data
  // file must not or cannot take them (FileSystem::KeepElsewhere), without
  // loading them back. Nothing when they went there, and `where` names the
  // file; else why they could go nowhere.
  std::optional<PlatformError> KeepElsewhereOnce(std::string& where);

  // Whether a load has gone through: until then the entries are not the
  // file's, and saving them would put empty lines over it.
  bool loaded() const { return loaded_; }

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
  // The file's bytes for the entries, serving the key traps between lines.
  std::string Encode();

  FileSystem& files_;
  Console& console_;
  std::function<void()> service_point_;
  ErrorRecovery& recovery_;
  std::string file_name_;
  bool loaded_ = false;
  std::array<std::string, kEntries> entries_{};
  // The file's bytes after its thirteenth line, written back as they are.
  std::string extra_lines_;
  EntryHistory history_;
};

// The non-empty entries in their order become entries 1, 2, 3...; the rest
// are empty.
void MoveNonEmptyUp(std::array<std::string, TaskStore::kEntries>& entries);

}  // namespace vemo
