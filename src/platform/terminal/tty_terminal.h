// The real terminal: a tty, described by its terminfo entry.
//
// The entry is read once at start (terminal_description.h); the screen is
// set up and put back by the terminal's own strings (the alternate screen,
// the cursor) and the modes of screen_modes.h, and the tty's modes by
// termios. Our cell grid is the truth: a frame is presented as the cells that
// changed since the last one, encoded by the frame encoder and sent in one
// write, so no input poll ever shows a half-drawn frame. Keys are read as
// raw bytes and decoded by the shared key decoder, which learns this
// terminal's own key strings from its entry. Signals wake the wait through
// a descriptor of their own and are acted on there. The terminal is restored on every way
// out by Restore(), which is safe to call more than once.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/core/cell_grid.h"
#include "platform/core/terminal.h"
#include "platform/input/key_sequences.h"
#include "platform/input/typed_charset.h"

namespace vemo {

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal();
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  // The key strings this terminal sends beyond the common forms: its
  // family's, then its terminfo entry's, which count where both have the
  // same bytes.
  KeySequences ExtraKeySequences() const;
  // The character set typed text arrives in: the locale's.
  TypedCharset TypedTextCharset() const;

  std::string ReadAvailable() override;
  void WaitForInput(int timeout_ms) override;
  void WatchDescriptor(int fd) override { watched_fd_ = fd; }
  bool TakeWatchedReadable() override { return std::exchange(watched_readable_, false); }
  void Present(const CellGrid& grid) override;
  void AnimationPause() override;
  int TakeStopSignal() override;
  bool ScreenHidden() override;
  void SetNoticeHint(std::string_view hint) override;
  void KeyboardProtocolAnswered() override;
  void DeviceAnswered(std::string_view parameters) override;
  bool MouseToScreen(MouseReport& report) const override;

  // Puts the terminal back as it was before start. Idempotent.
  void Restore();
  // False when the terminal could not be set up; failure() says why.
  bool active() const;
  const std::string& failure() const;

 private:
  struct State;
  void UseCharsetOfLocale(bool utf8);
  void Enter();
  void Leave();
  std::string LeaveBytes() const;
  void ArmCrashRestore();
  void HandleEvents();
  void Relayout(std::string_view before = {});
  void Draw(const CellGrid& grid, bool everything, std::string_view before = {});
  // The grids, made after the first frame (or at the first Present).
  void MakeGrids();
  const CellGrid& Last() const;
  void AskOnce(std::string& frame);
  std::unique_ptr<State> state_;
  int watched_fd_ = -1;  // wakes the wait too (the data file's watch)
  bool watched_readable_ = false;
};

}  // namespace vemo
