#include "platform/terminal/ncurses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/input/terminal_keys.h"
#include "platform/posix/system_call.h"
#include "platform/render/frame_encoder.h"
#include "platform/render/screen_layout.h"
#include "platform/terminal/alternate_screen.h"
#include "platform/terminal/keyboard_protocol.h"
#include "platform/terminal/mouse_mode.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo.h"

namespace vemo {

namespace signals = terminal_signals;

struct NcursesTerminal::State {
  SCREEN* screen = nullptr;
  termios saved{};
  bool saved_valid = false;
  bool active = false;     // started and not restored
  bool on_screen = false;  // in our modes, not suspended
  bool kitty = false;      // the kitty keyboard protocol flag is pushed
  bool asked = false;      // the terminal was asked about the protocol
  bool mouse = false;      // mouse reports are on while on screen
  bool hung_up = false;
  std::string term;
  KeySequences terminfo_keys;
  FrameEncoder encoder;
  ScreenLayout layout;
  std::optional<CellGrid> shown;  // what the terminal shows now
  CellGrid last;                  // the last frame presented
  std::string early_input;        // typed while we asked the terminal questions
  std::string leave_alternate;    // home, then the terminal's exit string
  std::string modes_off;          // ModesOff() as the crash restore was armed with
};

namespace {

const char* Env(const char* name) { return std::getenv(name); }

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto put = SystemCall([&] { return write(STDOUT_FILENO, bytes.data(), bytes.size()); },
                                OnInterrupt::kRetry);
    if (!put.ok() || put.value() == 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put.value()));
  }
}

// A terminfo string as raw bytes, without its $<..> padding.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// The terminal's REP, when its description has the ECMA-48 form the
// encoder writes (the glyph, then CSI count b).
bool HasEcmaRepeat() {
  const std::string rep = Capability("rep");
  return rep.find("\x1b[") != std::string::npos && rep.ends_with("db");
}

EncoderSetup EncoderSetupFor(ColourMode mode, bool utf8) {
  EncoderSetup setup;
  setup.mode = mode;
  setup.utf8 = utf8;
  setup.line_drawing = {Capability("smacs"), Capability("rmacs"), Capability("acsc")};
  setup.repeat = HasEcmaRepeat();
  return setup;
}

// Raw keys for our decoder: no echo, no signals from Ctrl-C or Ctrl-Z, no
// flow control, and CR arriving as CR so Enter is 13.
void MakeRaw() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT | PARMRK);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

}  // namespace

NcursesTerminal::NcursesTerminal() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (tcgetattr(STDIN_FILENO, &s.saved) == 0) s.saved_valid = true;
  std::setlocale(LC_ALL, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  s.term = Env("TERM") ? Env("TERM") : "";
  s.terminfo_keys = TerminfoKeysOf(s.term);
  // The frame encoder writes the colours itself, exact RGB included, so
  // the terminal's own entry serves every colour mode.
  const ColourMode mode =
      ChooseColourMode(Env("NO_COLOR"), Env("COLORTERM"), TerminfoColoursOf(s.term));
  // Ours before ncurses', so that it leaves these signals alone.
  signals::Install();
  s.screen = newterm(s.term.empty() ? nullptr : s.term.c_str(), stdout, stdin);
  if (s.screen == nullptr) {
    signals::Uninstall();
    return;
  }
  s.active = true;
  // A constructor that throws has no destructor run: out of memory on the
  // way in must still put the terminal back.
  try {
    ArmCrashRestore();  // before the first change to the terminal
    s.leave_alternate = TakeAlternateScreenExit();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    MakeRaw();
    s.encoder = FrameEncoder(EncoderSetupFor(mode, utf8));
    s.mouse = WantMouseReports(Env("VEMO_MOUSE"), !Capability("kmous").empty(),
                               !Capability("XM").empty());
    Enter();
  } catch (...) {
    s.on_screen = true;  // part of Enter may have run: undo all of it
    Restore();
    throw;
  }
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

bool NcursesTerminal::active() const { return state_->active; }

KeySequences NcursesTerminal::ExtraKeySequences() const {
  KeySequences sequences = TerminalFamilyKeys(state_->term);
  sequences.insert(sequences.end(), state_->terminfo_keys.begin(), state_->terminfo_keys.end());
  return sequences;
}

TypedCharset NcursesTerminal::TypedTextCharset() const {
  return TypedCharset::ForCodeset(nl_langinfo(CODESET));
}

// Into our modes: the alternate screen (sent by ncurses' first update,
// the only screen update ncurses ever makes), hidden cursor, bracketed
// paste and, where the terminal has it, the kitty keyboard protocol's
// disambiguation, so Escape needs no delay.
void NcursesTerminal::Enter() {
  State& s = *state_;
  reset_prog_mode();
  curs_set(0);
  clearok(curscr, TRUE);
  doupdate();
  s.encoder.Forget();  // ncurses moved the cursor and set attributes
  // Asked once: a terminal that stays silent costs the wait only once, and
  // one that answers late is heard among the keys.
  if (!s.asked) QueryKeyboardProtocol();
  if (s.kitty) WriteAll(kKittyPush);
  WriteAll(kPasteOn);
  if (s.mouse) WriteAll(kMouseReportsOn);
  s.on_screen = true;
  ArmCrashRestore();
  Relayout();
}

// Back to the modes from before start, as far as this screen is concerned;
// the inverse of Enter().
void NcursesTerminal::Leave() {
  State& s = *state_;
  if (!s.on_screen) return;
  s.on_screen = false;
  std::string reset;
  s.encoder.Release(reset);
  WriteAll(reset);
  WriteAll(s.modes_off);  // made in advance: leaving must not need memory
  curs_set(1);
  endwin();
  WriteAll(s.leave_alternate);
  if (s.saved_valid) tcsetattr(STDIN_FILENO, TCSAFLUSH, &s.saved);
  // Only now: a failure above still has the crash restore to fall back on.
  signals::Disarm();
}

void NcursesTerminal::QueryKeyboardProtocol() {
  state_->asked = true;
  const KeyboardProtocolAnswer answer = AskKeyboardProtocol(STDIN_FILENO, WriteAll);
  state_->kitty = answer.kitty;
  state_->early_input += answer.other_input;
}

// The modes this program turns on itself, turned off again: the one list
// that both Leave() and the crash restore send.
std::string NcursesTerminal::ModesOff() const {
  const State& s = *state_;
  std::string bytes;
  if (s.kitty) bytes += kKittyPop;
  bytes += kPasteOff;
  if (s.mouse) bytes += kMouseReportsOff;
  return bytes;
}

// What a crash writes: the same resets as Leave(), prepared as bytes now
// because a signal handler cannot ask ncurses; what endwin() does there is
// done here by the terminal's own strings.
void NcursesTerminal::ArmCrashRestore() {
  State& s = *state_;
  s.modes_off = ModesOff();
  const std::string bytes = s.modes_off + Capability("sgr0") + Capability("rmacs") +
                            Capability("cnorm") + s.leave_alternate + Capability("rmkx");
  signals::Arm(bytes, s.saved_valid ? &s.saved : nullptr);
}

void NcursesTerminal::KeyboardProtocolAnswered() {
  State& s = *state_;
  if (!s.active || s.kitty) return;
  s.kitty = true;
  if (!s.on_screen) return;  // pushed when the screen is ours again
  WriteAll(kKittyPush);
  ArmCrashRestore();
}

void NcursesTerminal::Restore() {
  State& s = *state_;
  if (!s.active) return;
  s.active = false;
  try {
    Leave();
  } catch (...) {
    // Out of memory half-way. ncurses writes out what it holds and leaves
    // its modes; the bytes prepared for a crash need no memory.
    endwin();
    signals::RestoreNow();
  }
  delscreen(s.screen);
  s.screen = nullptr;
  signals::Uninstall();
}

std::string NcursesTerminal::ReadAvailable() {
  State& s = *state_;
  std::string bytes = std::move(s.early_input);
  s.early_input.clear();
  while (!s.hung_up) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) break;
    if (!(pfd.revents & POLLIN)) {
      if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) s.hung_up = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0)
      s.hung_up = true;  // the terminal is gone
    else
      bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // A terminal that went away is treated as the hang-up it is: the shell
  // saves and ends.
  if (s.hung_up) signals::NoteStop(SIGHUP);
  return bytes;
}

void NcursesTerminal::WaitForInput(int timeout_ms) {
  State& s = *state_;
  if (!s.early_input.empty()) return;
  // poll() skips a negative descriptor: after a hang-up only signals wake us.
  pollfd fds[3] = {{s.hung_up ? -1 : STDIN_FILENO, POLLIN, 0},
                   {signals::WakeFd(), POLLIN, 0},
                   {watched_fd_, POLLIN, 0}};
  poll(fds, 3, timeout_ms);
  if (fds[0].revents & (POLLHUP | POLLERR)) s.hung_up = true;
  HandleEvents();
}

int NcursesTerminal::TakeStopSignal() {
  if (state_->hung_up) signals::NoteStop(SIGHUP);
  return signals::TakeStopSignal();
}

void NcursesTerminal::HandleEvents() {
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
    Draw(s.last, true);
  }
  if (events.resized) Relayout();
}

void NcursesTerminal::Relayout() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  Draw(state_->last, true);
}

void NcursesTerminal::Present(const CellGrid& grid) {
  state_->last = grid;
  Draw(grid, false);
}

// A frame goes out in one write, so the terminal never shows half of it;
// a new layout (or everything) starts from a cleared screen, whose blanks in
// the terminal's own colours are the margins.
void NcursesTerminal::Draw(const CellGrid& grid, bool everything) {
  State& s = *state_;
  if (!s.active || !s.on_screen) return;
  const ScreenLayout layout = LayoutFor(LINES, COLS);
  std::string frame;
  if (everything || layout.fits != s.layout.fits || layout.top != s.layout.top ||
      layout.left != s.layout.left || layout.rows != s.layout.rows ||
      layout.notice != s.layout.notice) {
    s.layout = layout;
    s.shown.reset();
    s.encoder.Clear(frame);
    for (const ScreenLayout::NoticeLine& line : layout.notice)
      s.encoder.Text(line.line, line.column, line.text, COLS, frame);
  }
  if (layout.fits) {
    s.encoder.Cells(s.shown ? &*s.shown : nullptr, grid, layout, COLS, frame);
    s.shown = grid;
  }
  if (!frame.empty()) s.encoder.Park(frame);
  WriteAll(frame);
}

void NcursesTerminal::AnimationPause() { napms(15); }

bool NcursesTerminal::ScreenHidden() {
  const State& s = *state_;
  return s.active && s.on_screen && !s.layout.fits;
}

bool NcursesTerminal::MouseToScreen(MouseReport& report) const {
  return ToScreenCell(state_->layout, report);
}

}  // namespace vemo
