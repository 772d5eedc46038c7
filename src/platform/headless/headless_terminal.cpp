#include "platform/headless/headless_terminal.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace vemo {

std::string TestClock::TimeText() {
  const std::int64_t seconds = time_of_day_s_ + now_ms_ / 1000;
  const int day_seconds = static_cast<int>(((seconds % 86400) + 86400) % 86400);
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", day_seconds / 3600, day_seconds / 60 % 60,
                day_seconds % 60);
  return text;
}

void HeadlessTerminal::Insert(Entry entry) {
  // Stable by time: entries for the same moment keep their order.
  auto at = std::upper_bound(script_.begin(), script_.end(), entry.at_ms,
                             [](std::int64_t t, const Entry& e) { return t < e.at_ms; });
  script_.insert(at, std::move(entry));
}

void HeadlessTerminal::Type(std::string_view bytes, std::int64_t delay_ms) {
  Insert({clock_.NowMs() + delay_ms, std::string(bytes)});
}

void HeadlessTerminal::TypeAt(std::int64_t at_ms, std::string_view bytes) {
  Insert({at_ms, std::string(bytes)});
}

void HeadlessTerminal::Signal(int signal_number, std::int64_t delay_ms) {
  Insert({clock_.NowMs() + delay_ms, {}, signal_number});
}

void HeadlessTerminal::ResizeAt(std::int64_t at_ms, int cols, int lines) {
  Insert({at_ms, {}, 0, cols, lines});
}

std::string HeadlessTerminal::ReadAvailable() {
  std::string bytes;
  while (!script_.empty() && script_.front().at_ms <= clock_.NowMs()) {
    if (script_.front().signal_number != 0) {
      // A signal stops the reading here, so the keys after it stay unread.
      pending_signal_ = script_.front().signal_number;
      script_.pop_front();
      break;
    }
    if (script_.front().cols != 0) SetSize(script_.front().lines, script_.front().cols);
    bytes += script_.front().bytes;
    script_.pop_front();
  }
  return bytes;
}

void HeadlessTerminal::WaitForInput(int timeout_ms) {
  ++waits_;
  if (pending_signal_ != 0) return;
  if (script_.empty()) {
    if (timeout_ms < 0) throw ScriptExhausted();
    clock_.Advance(timeout_ms);
    return;
  }
  const std::int64_t next = script_.front().at_ms;
  if (timeout_ms < 0 || next <= clock_.NowMs() + timeout_ms) {
    clock_.SetNow(std::max(next, clock_.NowMs()));
  } else {
    clock_.Advance(timeout_ms);
  }
}

void HeadlessTerminal::Present(const CellGrid& grid) {
  if (frames_.empty() || !(frames_.back() == grid)) frames_.push_back(grid);
}

int HeadlessTerminal::TakeStopSignal() {
  const int sig = pending_signal_;
  pending_signal_ = 0;
  return sig;
}

std::string MemoryFileSystem::ReadFile(const std::string& path) {
  ++reads_;
  if (!read_failures_.empty()) {
    const int number = read_failures_.front();
    read_failures_.pop_front();
    throw PlatformError(number, path);
  }
  auto it = files_.find(path);
  if (it == files_.end()) throw PlatformError(kFileNotFound, path);
  seen_[path] = versions_[path];
  std::string bytes = it->second;
  if (auto later = after_read_.find(path); later != after_read_.end()) {
    const auto action = std::move(later->second);
    after_read_.erase(later);
    action(*this);
  }
  return bytes;
}

void MemoryFileSystem::ReplaceFile(const std::string& path, std::string_view bytes) {
  ++replaces_;
  if (out_of_memory_replaces_ > 0) {
    --out_of_memory_replaces_;
    throw std::bad_alloc();  // the old file stays as it was
  }
  if (!replace_failures_.empty()) {
    const int number = replace_failures_.front();
    replace_failures_.pop_front();
    throw PlatformError(number, path);  // the old file stays as it was
  }
  files_[path] = std::string(bytes);
  seen_[path] = ++versions_[path];
}

bool MemoryFileSystem::ChangedOnDisk(const std::string& path) {
  const auto seen = seen_.find(path);
  return Exists(path) && seen != seen_.end() && seen->second != versions_[path];
}

std::uint8_t ScriptedPrinter::Status() {
  ++status_queries_;
  return status_;
}

std::uint8_t ScriptedPrinter::SendByte(std::uint8_t byte) {
  const int index = sends_++;
  if (auto it = failures_.find(index); it != failures_.end()) return it->second;
  sent_.push_back(static_cast<char>(byte));
  return status_;
}

}  // namespace vemo
