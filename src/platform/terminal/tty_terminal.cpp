#include "platform/terminal/tty_terminal.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>

#include "platform/input/terminal_keys.h"
#include "platform/posix/system_call.h"
#include "platform/render/frame_encoder.h"
#include "platform/render/screen_layout.h"
#include "platform/terminal/locale_charset.h"
#include "platform/terminal/screen_modes.h"
#include "platform/terminal/terminal_description.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_input.h"
#include "platform/terminal/tty_modes.h"

namespace vemo {

namespace signals = terminal_signals;

struct TtyTerminal::State {
  termios saved{};
  bool saved_valid = false;
  bool active = false;     // started and not restored
  bool on_screen = false;  // in our modes, not suspended
  bool asked = false;      // the terminal was asked about the keyboard protocol
  bool entered = false;    // Enter() has run once: the shell may have had the tty since
  ScreenModesWanted modes;
  std::string failure;
  std::string term;
  TerminalDescription description;
  std::optional<CompiledTerminfo> entry;  // for its key strings
  TerminalSize size;
  EncoderSetup encoder_setup;
  FrameEncoder encoder;
  ScreenLayout layout;
  // The grids are made once the first frame is out: that frame, blank,
  // needs none of their 8 KB, whose first touch of each page the kernel
  // makes the program wait for. Until then the blank grid stands for both.
  struct Grids {
    std::optional<CellGrid> shown;  // what the terminal shows now
    CellGrid last;                  // the last frame presented
  };
  std::unique_ptr<Grids> grids;
  bool blank_shown = false;  // before the grids: the terminal shows the blank grid
  std::string frame;         // the frame being made, its room kept from frame to frame
  std::string leave_bytes;   // LeaveBytes() as the crash restore was armed with
  std::string notice_hint;   // the way out the too-small notice names
  TtyInput input;
};

namespace {

const char* Env(const char* name) { return std::getenv(name); }

// Every cell blank, as a grid starts; constant data, touched only as read.
constexpr CellGrid kBlankGrid{};

// What the terminal is sent; a terminal that takes no more is not waited
// for (there is nowhere left to report it).
void Send(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

}  // namespace

TtyTerminal::TtyTerminal() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (SystemCall([&] { return tcgetattr(STDIN_FILENO, &s.saved); }).ok()) s.saved_valid = true;
  // Only the character set typed text comes in: messages, numbers and times
  // are the program's own. A locale named UTF-8 is loaded after the first
  // frame, which has no glyph but the blank (locale_charset.h).
  const bool named_utf8 = LocaleNameSaysUtf8(Env("LC_ALL"), Env("LC_CTYPE"), Env("LANG"));
  const bool utf8 = named_utf8 || TakeLocaleCharset();
  s.term = Env("TERM") ? Env("TERM") : "";
  DescriptionRead read = ReadTerminalDescription(s.term);
  if (!read.description) {
    s.failure = std::move(read.failure);
    return;
  }
  s.description = std::move(*read.description);
  s.entry = std::move(read.entry);
  const TerminalDescription& d = s.description;
  // The handlers cost more than the first frame's write: until they are
  // set up after it, the signals are held.
  signals::Hold();
  s.active = true;
  // A constructor that throws has no destructor run: out of memory on the
  // way in must still put the terminal back.
  try {
    // The frame encoder writes the colours itself, exact RGB included, so
    // the terminal's own entry serves every colour mode.
    const ColourMode mode = ChooseColourMode(Env("NO_COLOR"), Env("COLORTERM"), d.colours);
    s.encoder_setup = EncoderSetup{mode, utf8, d.line_drawing, d.ecma_repeat};
    s.encoder = FrameEncoder(s.encoder_setup);
    s.modes.mouse = WantMouseReports({.vemo_mouse = Env("VEMO_MOUSE"),
                                      .sty = Env("STY"),
                                      .term = Env("TERM"),
                                      .has_kmous = d.mouse_key,
                                      .has_xm = d.mouse_string});
    Enter();
    if (!signals::Install()) {
      std::string failure = std::string("cannot set up the terminal: ") + std::strerror(errno);
      Restore();
      s.failure = std::move(failure);
      return;
    }
    if (named_utf8 && !TakeLocaleCharset()) UseCharsetOfLocale(false);
    MakeGrids();
  } catch (...) {
    s.on_screen = true;  // part of Enter may have run: undo all of it
    Restore();
    throw;
  }
}

TtyTerminal::~TtyTerminal() { Restore(); }

bool TtyTerminal::active() const { return state_->active; }

const std::string& TtyTerminal::failure() const { return state_->failure; }

KeySequences TtyTerminal::ExtraKeySequences() const {
  KeySequences sequences = TerminalFamilyKeys(state_->term);
  if (state_->entry) {
    KeySequences own = TerminfoKeys(*state_->entry);
    sequences.insert(sequences.end(), std::make_move_iterator(own.begin()),
                     std::make_move_iterator(own.end()));
  }
  return sequences;
}

TypedCharset TtyTerminal::TypedTextCharset() const {
  return TypedCharset::ForCodeset(nl_langinfo(CODESET));
}

// Into our modes, in the same write as the first cleared screen: the
// alternate screen, the hidden cursor, line drawing made ready and the
// modes of screen_modes.h.
void TtyTerminal::Enter() {
  State& s = *state_;
  const TerminalDescription& d = s.description;
  ArmCrashRestore();  // before the first change to the terminal
  // The first time, from the modes the constructor has just read.
  MakeRaw(!s.entered && s.saved_valid ? &s.saved : nullptr);
  s.entered = true;
  s.input.Forget();
  s.encoder.Forget();  // someone else may have written meanwhile
  s.on_screen = true;
  Relayout(d.enter_alternate + d.hide_cursor + d.enable_line_drawing +
           ScreenModeBytes(s.modes, true));
}

// Back to the modes from before start, as far as this screen is concerned;
// the inverse of Enter().
void TtyTerminal::Leave() {
  State& s = *state_;
  if (!s.on_screen) return;
  s.on_screen = false;
  s.input.Forget();  // the flush below drops what was typed
  std::string reset;
  s.encoder.Release(reset);
  Send(reset);
  Send(s.leave_bytes);  // made in advance: leaving must not need memory
  // The flush waits for the output to drain, and a stop signal then (its
  // handler does not restart calls) must not leave the modes raw.
  if (s.saved_valid)
    SystemCall([&] { return tcsetattr(STDIN_FILENO, TCSAFLUSH, &s.saved); }, OnInterrupt::kRetry);
  // Only now: a failure above still has the crash restore to fall back on.
  signals::Disarm();
}

// Our modes off, the cursor shown, and the alternate screen left from its
// top-left cell: some terminals (xterm, st) lose the top lines of the
// shell's screen after a resize when it is left from the last line. A
// terminal without one has the cursor put on its last line, below which
// the shell goes on.
std::string TtyTerminal::LeaveBytes() const {
  const State& s = *state_;
  const TerminalDescription& d = s.description;
  std::string bytes = ScreenModeBytes(s.modes, false) + d.show_cursor;
  // The cursor is addressed as the frame encoder addresses it.
  if (!d.leave_alternate.empty())
    bytes += (d.home.empty() ? "\x1b[H" : d.home) + d.leave_alternate;
  else
    bytes += "\x1b[" + std::to_string(s.size.lines) + ";1H";
  return bytes;
}

// What a crash writes: the same as Leave(), prepared as bytes now because a
// signal handler can build nothing, with the attributes and the character
// set reset by the terminal's own strings.
void TtyTerminal::ArmCrashRestore() {
  State& s = *state_;
  const TerminalDescription& d = s.description;
  s.leave_bytes = LeaveBytes();
  signals::Arm(d.reset_attributes + d.line_drawing.leave + s.leave_bytes,
               s.saved_valid ? &s.saved : nullptr);
}

void TtyTerminal::KeyboardProtocolAnswered() {
  State& s = *state_;
  if (!s.active || s.modes.kitty) return;
  s.modes.kitty = true;
  if (!s.on_screen) return;  // pushed when the screen is ours again
  Send(kKittyPush);
  ArmCrashRestore();
}

// A terminal that does not draw the REP its description lists gets no
// more of it, and everything is drawn again: the frames before the answer
// may show gaps.
void TtyTerminal::DeviceAnswered(std::string_view parameters) {
  State& s = *state_;
  if (!s.active || !s.encoder_setup.repeat || DrawsDescribedRepeat(parameters)) return;
  s.encoder_setup.repeat = false;
  s.encoder = FrameEncoder(s.encoder_setup);
  Draw(Last(), true);
}

// A locale whose name said UTF-8 and that is not: the glyphs are those of
// its set from the next frame on, whose first glyph resets the line-drawing
// set, as the first frame did not.
void TtyTerminal::UseCharsetOfLocale(bool utf8) {
  State& s = *state_;
  s.encoder_setup.utf8 = utf8;
  s.encoder.ChangeCharset(s.encoder_setup);
}

void TtyTerminal::Restore() {
  State& s = *state_;
  if (!s.active) return;
  s.active = false;
  try {
    Leave();
  } catch (...) {
    // Out of memory half-way: the bytes prepared for a crash need none.
    signals::RestoreNow();
  }
  signals::Uninstall();
}

std::string TtyTerminal::ReadAvailable() {
  State& s = *state_;
  std::string bytes = s.input.Read(signals::RealTimeSignalFd());
  if (s.input.TakeSignalSeen()) signals::TakeRealTimeSignals();
  // A terminal that went away is treated as the hang-up it is: the shell
  // saves and ends.
  if (s.input.hung_up()) signals::NoteStop(SIGHUP);
  return bytes;
}

// The signals' wake-ups are read only when they may hold one.
void TtyTerminal::WaitForInput(int timeout_ms) {
  const int wake_fds[2] = {signals::WakeFd(), signals::RealTimeSignalFd()};
  const TtyInput::Woken woken = state_->input.Wait(timeout_ms, wake_fds, watched_fd_);
  if (woken.watched_fd) watched_readable_ = true;
  if (woken.wake_fd) HandleEvents();
}

int TtyTerminal::TakeStopSignal() {
  if (state_->input.hung_up()) signals::NoteStop(SIGHUP);
  return signals::TakeStopSignal();
}

void TtyTerminal::HandleEvents() {
  State& s = *state_;
  const signals::Events events = signals::TakeEvents();
  if (!s.active) return;
  if (events.suspend) {
    Leave();
    signals::StopSelf();
    Enter();  // a full redraw: the shell used the terminal meanwhile
    return;
  }
  if (events.continued) {
    // Continued after a stop we did not see coming: the modes and the
    // screen may have been changed by whoever had the terminal.
    MakeRaw();
    s.encoder.Forget();
    Draw(Last(), true);
  }
  if (events.resized) Relayout();
}

// The size read again and everything drawn for it, after the bytes `before`.
void TtyTerminal::Relayout(std::string_view before) {
  State& s = *state_;
  s.size = SizeOfTerminal(s.description.lines, s.description.columns);
  // Without an alternate screen the way out goes to the new last line.
  if (s.on_screen) ArmCrashRestore();
  Draw(Last(), true, before);
}

void TtyTerminal::Present(const CellGrid& grid) {
  MakeGrids();
  state_->grids->last = grid;
  Draw(grid, false);
}

void TtyTerminal::MakeGrids() {
  State& s = *state_;
  if (s.grids) return;
  auto grids = std::make_unique<State::Grids>();
  if (s.blank_shown) grids->shown = kBlankGrid;
  s.grids = std::move(grids);
  s.blank_shown = false;
}

const CellGrid& TtyTerminal::Last() const {
  const State& s = *state_;
  return s.grids ? s.grids->last : kBlankGrid;
}

// Asked once, after the first frame and in the same write, so that the
// screen never waits for the answer: it comes in among the keys, where the
// key decoder takes it out, and KeyboardProtocolAnswered switches the
// protocol on.
void TtyTerminal::AskOnce(std::string& frame) {
  State& s = *state_;
  if (s.asked) return;
  s.asked = true;
  frame += kKittyQuery;
}

// A frame goes out in one write, after the bytes `before`, so the terminal
// never shows half of it; a new layout (or everything) starts from a cleared
// screen, whose blanks in the terminal's own colours are the margins. The
// frame is made in a buffer kept from frame to frame: a key's few bytes cost
// no allocation.
void TtyTerminal::Draw(const CellGrid& grid, bool everything, std::string_view before) {
  State& s = *state_;
  if (!s.active || !s.on_screen) return;
  std::string& frame = s.frame;
  frame.assign(before);
  const int columns = s.size.columns;
  const ScreenLayout layout = LayoutFor(s.size.lines, columns, s.notice_hint);
  if (everything || layout.fits != s.layout.fits || layout.top != s.layout.top ||
      layout.left != s.layout.left || layout.rows != s.layout.rows ||
      layout.notice != s.layout.notice) {
    s.layout = layout;
    if (s.grids) s.grids->shown.reset();
    s.blank_shown = false;
    s.encoder.Clear(frame);
    for (const ScreenLayout::NoticeLine& line : layout.notice)
      s.encoder.Text(line.line, line.column, line.text, columns, frame);
  }
  const CellGrid* shown = s.grids ? (s.grids->shown ? &*s.grids->shown : nullptr)
                                  : (s.blank_shown ? &kBlankGrid : nullptr);
  if (layout.fits && !(shown && *shown == grid)) {
    s.encoder.Cells(shown, grid, layout, columns, frame);
    if (s.grids)
      s.grids->shown = grid;
    else
      s.blank_shown = true;  // before the grids only the blank grid is drawn
  }
  if (!frame.empty()) s.encoder.Park(frame);
  if (!everything) AskOnce(frame);
  Send(frame);
}

// The growing frame's steps are seen one by one.
void TtyTerminal::AnimationPause() {
  timespec left{0, 15'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool TtyTerminal::ScreenHidden() {
  const State& s = *state_;
  return s.active && s.on_screen && !s.layout.fits;
}

// Assigned into the room the string has: no allocation once it has held
// the longest hint.
void TtyTerminal::SetNoticeHint(std::string_view hint) {
  if (state_->notice_hint != hint) state_->notice_hint.assign(hint);
}

bool TtyTerminal::MouseToScreen(MouseReport& report) const {
  return ToScreenCell(state_->layout, report);
}

}  // namespace vemo
