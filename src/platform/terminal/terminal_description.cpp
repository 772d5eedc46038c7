#include "platform/terminal/terminal_description.h"

#include <term.h>
#include <unistd.h>
// term.h names each capability as a macro; these three are our names too.
#undef lines
#undef columns
#undef cursor_address

#include <cerrno>
#include <cstring>

namespace vemo {
namespace {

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

const char* Raw(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A terminfo string as raw bytes, without its $<..> padding.
std::string String(const char* name) {
  const char* value = Raw(name);
  std::string out;
  for (const char* p = value; p != nullptr && *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

int Number(const char* name) {
  const int n = tigetnum(name);
  return n > 0 ? n : 0;
}

TerminalDescription Copy() {
  TerminalDescription d;
  d.colours = Number("colors");
  d.lines = Number("lines");
  d.columns = Number("cols");
  for (const NamedKey& named : kKeys) {
    const char* value = Raw(named.capability);
    if (value != nullptr && *value != '\0') d.keys.emplace_back(value, named.key);
  }
  d.enter_alternate = String("smcup");
  d.leave_alternate = String("rmcup");
  d.cursor_address = String("cup");
  d.home = String("home");
  if (d.home.empty()) d.home = CursorTo(d.cursor_address, 0, 0);
  d.hide_cursor = String("civis");
  d.show_cursor = String("cnorm");
  d.reset_attributes = String("sgr0");
  d.enable_line_drawing = String("enacs");
  d.line_drawing = {String("smacs"), String("rmacs"), String("acsc")};
  // The encoder writes the ECMA-48 form: the glyph, then CSI count b.
  const std::string rep = String("rep");
  d.ecma_repeat = rep.find("\x1b[") != std::string::npos && rep.ends_with("db");
  d.mouse_key = !String("kmous").empty();
  d.mouse_string = !String("XM").empty();
  return d;
}

// A database that could not be opened for want of descriptors or memory is
// no fault of the terminal: the report says what ran out.
bool OutOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

}  // namespace

DescriptionRead ReadTerminalDescription(const std::string& term) {
  DescriptionRead read;
  int status = 0;
  errno = 0;
  // Without &status, setupterm would print to stderr and exit on failure.
  if (term.empty() || setupterm(term.c_str(), STDERR_FILENO, &status) != 0 || status != 1) {
    const int error = errno;
    read.failure = OutOfResources(error) ? std::string("cannot read the terminal description: ") +
                                               std::strerror(error)
                                         : "cannot use this terminal (TERM=" + term + ")";
    return read;
  }
  try {
    read.description = Copy();
  } catch (...) {
    del_curterm(cur_term);
    throw;
  }
  del_curterm(cur_term);
  return read;
}

KeySequences TerminfoKeysOf(const std::string& term) {
  DescriptionRead read = ReadTerminalDescription(term);
  return read.description ? std::move(read.description->keys) : KeySequences{};
}

std::string CursorTo(const std::string& cursor_address, int line, int column) {
  if (cursor_address.empty()) return "";
  const char* bytes = tiparm(cursor_address.c_str(), line, column);
  return bytes ? bytes : "";
}

}  // namespace vemo
