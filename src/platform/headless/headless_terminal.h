// A terminal fed from a script of timed key bytes, on the test clock; it keeps
// every frame presented.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/cell_grid.h"
#include "platform/core/terminal.h"
#include "platform/headless/test_clock.h"
#include "platform/render/screen_layout.h"

namespace vemo {

// Thrown when the program waits for input with no input left in the script:
// the test has seen all it wanted to.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

class HeadlessTerminal final : public Terminal {
 public:
  explicit HeadlessTerminal(TestClock& clock) : clock_(clock) {}

  // Key bytes that arrive at the clock's current time plus delay_ms.
  void Type(std::string_view bytes, std::int64_t delay_ms = 0);
  // Key bytes that arrive at an absolute time.
  void TypeAt(std::int64_t at_ms, std::string_view bytes);
  // A stop signal that arrives at the clock's current time plus delay_ms.
  void Signal(int signal_number, std::int64_t delay_ms = 0);
  // Something another program does at an absolute time (writes the data
  // file, say), run when the program's clock reaches it.
  void At(std::int64_t at_ms, std::function<void()> action);
  // The terminal takes this size at an absolute time (it starts at 80 x 25).
  void ResizeAt(std::int64_t at_ms, int cols, int lines);

  // The watched descriptor turns readable now: it ends the wait.
  void MakeWatchedReadable() { watched_readable_ = true; }

  std::string ReadAvailable() override;
  void WaitForInput(int timeout_ms) override;
  bool TakeWatchedReadable() override { return std::exchange(watched_readable_, false); }
  void Present(const CellGrid& grid) override;
  void AnimationPause() override { ++animation_steps_; }
  int TakeStopSignal() override;
  bool ScreenHidden() override { return !layout_.fits; }
  void SetNoticeHint(std::string_view hint) override { notice_hint_ = hint; }
  void KeyboardProtocolAnswered() override { ++protocol_answers_; }
  bool MouseToScreen(MouseReport& report) const override { return ToScreenCell(layout_, report); }
  // The screen shown on a terminal of this size, for mouse reports.
  void SetSize(int lines, int cols) { layout_ = LayoutFor(lines, cols); }

  // Every frame presented, oldest first.
  const std::vector<CellGrid>& frames() const { return frames_; }
  int animation_steps() const { return animation_steps_; }
  // How often the program went to sleep waiting for input.
  int waits() const { return waits_; }
  // How often a kitty keyboard protocol answer came in with the keys.
  int protocol_answers() const { return protocol_answers_; }
  // The way out that a too-small notice would name now.
  const std::string& notice_hint() const { return notice_hint_; }

 private:
  struct Entry {
    std::int64_t at_ms;
    std::string bytes;
    int signal_number = 0;
    int cols = 0;  // a resize, when not 0
    int lines = 0;
    std::function<void()> action{};
  };
  // Runs the actions that are due, in their order, before anything later.
  void RunDueActions();
  void Insert(Entry entry);

  TestClock& clock_;
  std::deque<Entry> script_;
  std::vector<CellGrid> frames_;
  int animation_steps_ = 0;
  int waits_ = 0;
  int pending_signal_ = 0;
  bool watched_readable_ = false;
  ScreenLayout layout_ = LayoutFor(CellGrid::kRows, CellGrid::kCols);
  int protocol_answers_ = 0;
  std::string notice_hint_;
};

}  // namespace vemo
