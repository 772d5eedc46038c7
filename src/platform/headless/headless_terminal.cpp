/*
 * Plays a time-ordered script of keys, signals, resizes and actions against the test clock, so
 * that waits pass without real sleeping. The scheduling calls put entries in the script; a wait
 * moves the clock to the next entry or to its time-out, and a read then takes what is due. A
 * signal passes through pending_signal_, set by a read and cleared when it is taken.
 */
#include "platform/headless/headless_terminal.h"

#include <algorithm>

namespace vemo {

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

void HeadlessTerminal::At(std::int64_t at_ms, std::function<void()> action) {
  Entry entry{at_ms, {}, 0, 0, 0, {}};
  entry.action = std::move(action);
  Insert(std::move(entry));
}

void HeadlessTerminal::RunDueActions() {
  while (!script_.empty() && script_.front().at_ms <= clock_.NowMs() && script_.front().action) {
    // The action is moved out and its entry dropped before it runs, since it may itself add
    // entries to the script and so change what stands at the front.
    const std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

void HeadlessTerminal::ResizeAt(std::int64_t at_ms, int cols, int lines) {
  Insert({at_ms, {}, 0, cols, lines});
}

std::string HeadlessTerminal::ReadAvailable() {
  std::string bytes;
  while (!script_.empty() && script_.front().at_ms <= clock_.NowMs()) {
    if (script_.front().action) {
      RunDueActions();
      continue;
    }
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
  // The clock stays put here. The wait clears neither flag, so it keeps returning at once until
  // both have been taken.
  if (pending_signal_ != 0 || watched_readable_) return;
  if (script_.empty()) {
    if (timeout_ms < 0) throw ScriptExhausted();
    clock_.Advance(timeout_ms);
    return;
  }
  const std::int64_t next = script_.front().at_ms;
  // At time 100 with a time-out of 50, an entry at 120 moves the clock to 120, while one at 180
  // leaves it at 150. An overdue entry does not turn the clock back.
  if (timeout_ms < 0 || next <= clock_.NowMs() + timeout_ms) {
    clock_.SetNow(std::max(next, clock_.NowMs()));
  } else {
    clock_.Advance(timeout_ms);
  }
  RunDueActions();
}

void HeadlessTerminal::Present(const CellGrid& grid) {
  if (frames_.empty() || !(frames_.back() == grid)) frames_.push_back(grid);
}

int HeadlessTerminal::TakeStopSignal() {
  const int sig = pending_signal_;
  pending_signal_ = 0;
  return sig;
}

}  // namespace vemo
