// Leaving the alternate screen from its first row.
//
// ncurses leaves the alternate screen with the cursor on the last line.
// Some terminals (xterm, st) then lose the top lines of the shell's own
// screen after a resize; left from row 1, they do not. So the backend
// leaves it itself: ncurses is given no exit string, and the backend sends
// the cursor home and then the terminal's own exit string, which puts the
// shell's screen and cursor back.
#pragma once

#include <string>

namespace vemo {

// For the terminal ncurses has just set up: takes the exit string away from
// ncurses and returns what leaves the alternate screen from row 1 (empty
// when the terminal has no alternate screen).
std::string TakeAlternateScreenExit();

}  // namespace vemo
