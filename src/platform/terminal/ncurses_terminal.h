// The real terminal, through ncursesw.
//
// ncurses sets the terminal up and puts it back (terminfo, modes, the
// alternate screen) but never draws: our cell grid is the truth, and a frame
// is presented as the cells that changed since the last one, encoded by the
// frame encoder and sent in one write, so no input poll ever shows a
// half-drawn frame. Keys are read as raw bytes from
// the terminal and decoded by the shared key decoder, which learns this
// terminal's own key strings from it; ncurses never reads input. Signals wake the wait through a
// self-pipe and are acted on there. The terminal is restored on every way out by Restore(), which
// is safe to call more than once.
#pragma once

#include <memory>
#include <string>

#include "platform/core/cell_grid.h"
#include "platform/core/terminal.h"
#include "platform/input/key_sequences.h"
#include "platform/input/typed_charset.h"

namespace vemo {

class NcursesTerminal final : public Terminal {
 public:
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // The key strings this terminal sends beyond the common forms: its
  // family's, then its terminfo entry's, which count where both have the
  // same bytes.
  KeySequences ExtraKeySequences() const;
  // The character set typed text arrives in: the locale's.
  TypedCharset TypedTextCharset() const;

  std::string ReadAvailable() override;
  void WaitForInput(int timeout_ms) override;
  void WatchDescriptor(int fd) override { watched_fd_ = fd; }
  void Present(const CellGrid& grid) override;
  void AnimationPause() override;
  int TakeStopSignal() override;
  bool ScreenHidden() override;
  void KeyboardProtocolAnswered() override;
  bool MouseToScreen(MouseReport& report) const override;

  // Puts the terminal back as it was before start. Idempotent.
  void Restore();
  // False when the terminal could not be set up (no terminfo entry).
  bool active() const;

 private:
  struct State;
  void Enter();
  void Leave();
  void QueryKeyboardProtocol();
  std::string ModesOff() const;
  void ArmCrashRestore();
  void HandleEvents();
  void Relayout();
  void Draw(const CellGrid& grid, bool everything);
  std::unique_ptr<State> state_;
  int watched_fd_ = -1;  // wakes the wait too (the data file's watch)
};

}  // namespace vemo
