#include "platform/terminal/ncurses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <optional>

#include "platform/attribute.h"
#include "platform/cp437.h"

namespace vemo {

struct NcursesTerminal::State {
  SCREEN* screen = nullptr;
  termios saved{};
  bool saved_valid = false;
  bool active = false;
  std::optional<CellGrid> shown;  // what the terminal shows now
  bool has_colors = false;
};

namespace {

// PC colour order to ANSI order: the PC has blue at 1 and red at 4.
constexpr short kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short PairFor(int fg, int bg) { return static_cast<short>(1 + fg + 16 * bg); }

}  // namespace

NcursesTerminal::NcursesTerminal() : state_(std::make_unique<State>()) {
  if (tcgetattr(STDIN_FILENO, &state_->saved) == 0) state_->saved_valid = true;
  std::setlocale(LC_ALL, "");
  state_->screen = newterm(nullptr, stdout, stdin);
  if (state_->screen == nullptr) return;
  state_->active = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  curs_set(0);
  leaveok(stdscr, TRUE);
  if (has_colors() && start_color() == OK) {
    state_->has_colors = true;
    const bool sixteen = COLORS >= 16;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg) {
        const short f = static_cast<short>(kAnsiOfPc[fg & 7] + (sixteen && fg >= 8 ? 8 : 0));
        init_pair(PairFor(fg, bg), f, kAnsiOfPc[bg]);
      }
  }
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

void NcursesTerminal::Restore() {
  if (!state_->active) return;
  state_->active = false;
  curs_set(1);
  endwin();
  delscreen(state_->screen);
  state_->screen = nullptr;
  if (state_->saved_valid) tcsetattr(STDIN_FILENO, TCSAFLUSH, &state_->saved);
}

std::string NcursesTerminal::ReadAvailable() {
  std::string bytes;
  for (;;) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0 || !(pfd.revents & POLLIN)) break;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void NcursesTerminal::WaitForInput(int timeout_ms) {
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  poll(&pfd, 1, timeout_ms);
}

void NcursesTerminal::Present(const CellGrid& grid) {
  if (!state_->active) return;
  const int top = LINES > CellGrid::kRows ? (LINES - CellGrid::kRows) / 2 : 0;
  const int left = COLS > CellGrid::kCols ? (COLS - CellGrid::kCols) / 2 : 0;
  for (int row = 1; row <= CellGrid::kRows; ++row) {
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const Cell cell = grid.At(row, col);
      if (state_->shown && state_->shown->At(row, col) == cell) continue;
      wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (state_->has_colors) {
        pair = PairFor(Foreground(cell.attr), Background(cell.attr));
        if (COLORS < 16 && Foreground(cell.attr) >= 8) attrs |= A_BOLD;
      }
      if (Blinks(cell.attr)) attrs |= A_BLINK;
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvadd_wch(top + row - 1, left + col - 1, &cc);
    }
  }
  state_->shown = grid;
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesTerminal::AnimationPause() { napms(15); }

}  // namespace vemo
