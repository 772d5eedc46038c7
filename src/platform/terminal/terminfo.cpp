#include "platform/terminal/terminfo.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <functional>

namespace vemo {
namespace {

// Loads the named entry as the current one for the length of `use`, then
// puts the previous current entry (the live screen's, if any) back.
bool WithEntry(const std::string& term, const std::function<void()>& use) {
  if (term.empty()) return false;
  TERMINAL* const previous = cur_term;
  int status = 0;
  // setupterm would print to stderr and exit on failure without &status.
  if (setupterm(term.c_str(), STDERR_FILENO, &status) != OK || status != 1) {
    set_curterm(previous);
    return false;
  }
  use();
  TERMINAL* const loaded = set_curterm(previous);
  if (loaded != previous) del_curterm(loaded);
  return true;
}

struct NamedKey {
  const char* capability;
  KeyEvent key;
};

const NamedKey kKeys[] = {
    {"kf1", KeyEvent::Extended(scan::kF1)},
    {"kf2", KeyEvent::Extended(scan::kF2)},
    {"kf3", KeyEvent::Extended(scan::kF3)},
    {"kf4", KeyEvent::Extended(scan::kF4)},
    {"kf5", KeyEvent::Extended(scan::kF5)},
    {"kcuu1", KeyEvent::Extended(scan::kUp)},
    {"kcud1", KeyEvent::Extended(scan::kDown)},
    {"kcub1", KeyEvent::Extended(scan::kLeft)},
    {"kcuf1", KeyEvent::Extended(scan::kRight)},
    {"khome", KeyEvent::Extended(scan::kHome)},
    {"kend", KeyEvent::Extended(scan::kEnd)},
    {"kich1", KeyEvent::Extended(scan::kInsert)},
    {"kdch1", KeyEvent::Extended(scan::kDelete)},
    {"kpp", KeyEvent::Extended(scan::kPageUp)},
    {"knp", KeyEvent::Extended(scan::kPageDown)},
    {"kent", KeyEvent::Char(13)},
    {"kbs", KeyEvent::Char(8)},
};

}  // namespace

KeySequences TerminfoKeysOf(const std::string& term) {
  KeySequences keys;
  WithEntry(term, [&] {
    for (const NamedKey& named : kKeys) {
      const char* value = tigetstr(named.capability);
      if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') continue;
      keys.emplace_back(value, named.key);
    }
  });
  return keys;
}

int TerminfoColoursOf(const std::string& term) {
  int colours = 0;
  WithEntry(term, [&] {
    const int n = tigetnum("colors");
    colours = n > 0 ? n : 0;
  });
  return colours;
}

}  // namespace vemo
