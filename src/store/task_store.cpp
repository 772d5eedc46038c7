#include "store/task_store.h"

#include <memory>
#include <optional>

#include "platform/core/console.h"
#include "platform/core/error_recovery.h"
#include "platform/core/file_system.h"
#include "store/list_codec.h"
#include "store/list_field.h"
#include "store/list_layout.h"

namespace vemo {

TaskStore::TaskStore(FileSystem& files, Console& console, std::function<void()> service_point,
                     ErrorRecovery& recovery)
    : files_(files),
      console_(console),
      service_point_(std::move(service_point)),
      recovery_(recovery) {}

const std::string& TaskStore::Entry(int n) const {
  return entries_.at(static_cast<std::size_t>(n - 1));
}

bool TaskStore::unsaved() const {
  for (std::size_t n = 0; n < entries_.size(); ++n)
    if (base_changed_[n] && *base_changed_[n] != entries_[n]) return true;
  return false;
}

std::array<std::string, TaskStore::kEntries> TaskStore::Base() const {
  std::array<std::string, kEntries> base;
  for (std::size_t n = 0; n < entries_.size(); ++n)
    base[n] = base_changed_[n] ? *base_changed_[n] : entries_[n];
  return base;
}

void TaskStore::SetBase(std::array<std::string, kEntries> base) {
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    if (base[n] == entries_[n])
      base_changed_[n].reset();
    else
      base_changed_[n] = std::move(base[n]);
  }
}

void TaskStore::SetEntry(int n, std::string text) {
  std::string& entry = entries_.at(static_cast<std::size_t>(n - 1));
  std::optional<std::string>& base = base_changed_.at(static_cast<std::size_t>(n - 1));
  if (!base && entry != text) base = entry;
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
  recovery_.UntilDone([&] { bytes = files_.ReadFile(file_name_); });
  LineReader reader(bytes);
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    // A file that ends early gives empty entries for its missing lines.
    // The old entry goes before the new one is made: a load holds the
    // file's bytes and one set of entries, never two.
    std::string().swap(entries_[n]);
    std::optional<std::string> line = reader.Next();
    entries_[n] = line ? std::move(*line) : std::string();
    service_point_();
  }
  extra_lines_ = reader.Rest();
  MoveNonEmptyUp(entries_);
  base_changed_ = {};
  seen_size_ = bytes.size();
  seen_hash_ = std::hash<std::string>()(bytes);
  history_.Clear();  // the entries may have moved up
  loaded_ = true;
  ShowEntries();
}

void TaskStore::ShowEntries() {
  for (int n = 1; n <= kEntries; ++n) {
    console_.Locate(list_layout::RowOf(n), list_layout::kTextCol);
    console_.PrintLine(list_field::Shown(Entry(n)));
  }
}

std::string TaskStore::Encode() { return EncodeEntries(entries_, extra_lines_, service_point_); }

// Building the bytes, writing them or reading them back: when memory runs
// out in any of these the entries in memory are whole, and the old file is
// either as it was or holds them.
std::optional<PlatformError> TaskStore::SaveListOnce() {
  return recovery_.Once(
      [&] {
        // Under the guard up to the read-back, so the entries loaded back
        // are the ones written.
        const std::unique_ptr<WriteGuard> guard = files_.GuardWrites(file_name_);
        files_.ReplaceFile(file_name_, BytesToSave());  // the bytes go before the read-back
        LoadList();
      },
      file_name_);
}

std::optional<PlatformError> TaskStore::KeepElsewhereOnce(std::string& where) {
  return recovery_.Once([&] { where = files_.KeepElsewhere(file_name_, Encode()); }, file_name_);
}

void TaskStore::SaveList() {
  recovery_.UntilDone(
      [&] {
        const std::unique_ptr<WriteGuard> guard = files_.GuardWrites(file_name_);
        files_.ReplaceFile(file_name_, BytesToSave());
      },
      During::kSave);
  LoadList();
}

}  // namespace vemo
