#include "platform/terminal/alternate_screen.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vemo {

namespace {
char* String(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}
}  // namespace

std::string TakeAlternateScreenExit() {
  char* const exit = String("rmcup");
  if (exit == nullptr || *exit == '\0') return "";
  std::string bytes;
  if (const char* home = String("home"))
    bytes = home;
  else if (const char* address = String("cup"))
    bytes = tiparm(address, 0, 0);
  bytes += exit;
  // Emptied in place, in the table ncurses itself reads: its endwin() now
  // leaves the screen as it is.
  exit[0] = '\0';
  return bytes;
}

}  // namespace vemo
