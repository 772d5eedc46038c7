#include "store/task_store.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "platform/core/error_recovery.h"
#include "platform/core/platform.h"
#include "store/line_reader.h"
#include "store/list_field.h"
#include "store/list_layout.h"

namespace vemo {

TaskStore::TaskStore(Platform& platform, ErrorRecovery& recovery)
    : platform_(platform), recovery_(recovery) {}

const std::string& TaskStore::Entry(int n) const {
  return entries_.at(static_cast<std::size_t>(n - 1));
}

void TaskStore::SetEntry(int n, std::string text) {
  std::string& entry = entries_.at(static_cast<std::size_t>(n - 1));
  history_.Record(n, entry, text);
  entry = std::move(text);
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

void MoveNonEmptyUp(std::array<std::string, TaskStore::kEntries>& entries) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < entries.size(); ++from) {
    if (entries[from].empty()) continue;
    if (to != from) entries[to] = std::move(entries[from]);
    ++to;
  }
  for (; to < entries.size(); ++to) entries[to].clear();
}

void TaskStore::LoadList() {
  std::string bytes;
  recovery_.Run([&] { bytes = platform_.files().ReadFile(file_name_); });
  LineReader reader(bytes);
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    // A file that ends early gives empty entries for its missing lines.
    // The old entry goes before the new one is made: a load holds the
    // file's bytes and one set of entries, never two.
    std::string().swap(entries_[n]);
    std::optional<std::string> line = reader.Next();
    entries_[n] = line ? std::move(*line) : std::string();
    platform_.traps().Service();
  }
  extra_lines_ = reader.Rest();
  MoveNonEmptyUp(entries_);
  history_.Clear();  // the entries may have moved up
  loaded_ = true;
  ShowEntries();
}

void TaskStore::ShowEntries() {
  Console& console = platform_.console();
  for (int n = 1; n <= kEntries; ++n) {
    console.Locate(list_layout::RowOf(n), list_layout::kTextCol);
    console.PrintLine(list_field::Shown(Entry(n)));
  }
}

std::string TaskStore::Encode() {
  std::string bytes;
  // One allocation of the right size: growing by doubling would hold the
  // old buffer and the new one at once.
  std::size_t size = 0;
  for (const std::string& entry : entries_) size += entry.size() + 2;
  bytes.reserve(size + extra_lines_.size());
  for (const std::string& entry : entries_) {
    bytes += entry;
    bytes += "\r\n";
    platform_.traps().Service();
  }
  bytes += extra_lines_;
  return bytes;
}

std::optional<PlatformError> TaskStore::SaveListOnce() {
  try {
    try {
      platform_.files().ReplaceFile(file_name_, Encode());  // the bytes go before the read-back
    } catch (const PlatformError& error) {
      return error;
    }
    LoadList();
  } catch (const std::bad_alloc&) {
    // Building the bytes, writing them or reading them back: the entries in
    // memory are whole whichever it was, and the old file is either as it
    // was or holds them.
    return PlatformError(kOutOfMemory, file_name_ + ": " + std::strerror(ENOMEM));
  }
  return std::nullopt;
}

std::optional<PlatformError> TaskStore::SaveCopyOnce(const std::string& path) {
  const std::string bytes = Encode();
  try {
    platform_.files().ReplaceFile(path, bytes);
  } catch (const PlatformError& error) {
    return error;
  }
  return std::nullopt;
}

void TaskStore::SaveList() {
  std::string bytes = Encode();
  try {
    recovery_.Run([&] { platform_.files().ReplaceFile(file_name_, bytes); });
  } catch (FatalError& fatal) {
    fatal.during_save = true;
    throw;
  }
  std::string().swap(bytes);  // before the read-back
  LoadList();
}

}  // namespace vemo
