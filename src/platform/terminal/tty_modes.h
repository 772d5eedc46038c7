// The tty under the screen: its line modes and its size.
#pragma once

namespace vemo {

// Raw keys for the key decoder: no echo, no signals from Ctrl-C or Ctrl-Z,
// no flow control, CR arriving as CR so that Enter is 13, and output sent
// as written.
void MakeRaw();

struct TerminalSize {
  int lines = 0;
  int columns = 0;
};

// The size the tty reports; where it reports none, LINES and COLUMNS, then
// the description's own size, then 24 x 80.
TerminalSize SizeOfTerminal(int description_lines, int description_columns);

}  // namespace vemo
