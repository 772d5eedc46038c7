// The tty under the screen: its line modes and its size.
#pragma once

#include <termios.h>

namespace vemo {

// Raw keys for the key decoder: no echo, no signals from Ctrl-C or Ctrl-Z,
// no flow control, CR arriving as CR so that Enter is 13, and output sent
// as written. From the modes the tty has now, read again unless `now` gives
// them (read a moment ago, when nothing else can have changed them).
void MakeRaw(const termios* now = nullptr);

struct TerminalSize {
  int lines = 0;
  int columns = 0;
};

// The size the tty reports; where it reports none, LINES and COLUMNS, then
// the description's own size, then 24 x 80.
TerminalSize SizeOfTerminal(int description_lines, int description_columns);

}  // namespace vemo
