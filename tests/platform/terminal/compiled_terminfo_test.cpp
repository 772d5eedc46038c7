// The compiled-entry reader against the terminfo library itself, over every
// entry installed on this machine, and against files that do not hold
// together.
#include "platform/terminal/compiled_terminfo.h"

#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>
// term.h names each capability as a macro.
#undef lines
#undef columns
// From the library's curses half, which term.h does not declare: false
// keeps the entry's own size instead of the terminal's.
extern "C" void use_env(bool);

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/terminal/terminal_description.h"

namespace vemo {
namespace {

// Copies a capability without its "$<...>" padding marks, which tell the library how long to wait
// and are no part of what the terminal is sent. Null and (char*)-1 both come out as an empty
// string, so an absent capability and an empty one compare as equal.
std::string Padless(const char* value) {
  std::string out;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (char*)-1 is how tigetstr says "not a string"
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      // A "$<" with no ">" after it is no padding mark and is copied as it stands.
      if (const char* end = std::strchr(p, '>')) {
        // Left on the ">", which the loop's own ++p then steps over: "a$<5>b" gives "ab".
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// Folds the library's two ways of saying "nothing here" into null. It asks about the current
// terminal, so setupterm must have succeeded first.
const char* Raw(const char* name) {
  const char* value = tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (char*)-1 is how tigetstr says "not a string"
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A description and the entry's key strings, as one or the other reader
// gives them.
struct Read {
  TerminalDescription d;
  KeySequences keys;
};

// What the library says, in the description's terms.
Read FromLibrary() {
  Read read;
  TerminalDescription& d = read.d;
  // tigetnum answers -1 for an absent number and -2 for a name that is no number; both become 0
  // here.
  d.colours = std::max(0, tigetnum("colors"));
  d.lines = std::max(0, tigetnum("lines"));
  d.columns = std::max(0, tigetnum("cols"));
  // The order counts: Shown prints the keys as they were added, so TerminfoKeys has to give them
  // in this same order.
  const std::pair<const char*, KeyEvent> keys[] = {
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
  // Key strings go in through Raw, with any padding mark still in them, unlike the output strings
  // below. Absent and empty ones are left out.
  for (const auto& [name, key] : keys)
    if (const char* value = Raw(name); value != nullptr && *value != '\0')
      read.keys.emplace_back(value, key);
  d.enter_alternate = Padless(Raw("smcup"));
  d.leave_alternate = Padless(Raw("rmcup"));
  d.home = Padless(Raw("home"));
  d.hide_cursor = Padless(Raw("civis"));
  d.show_cursor = Padless(Raw("cnorm"));
  d.reset_attributes = Padless(Raw("sgr0"));
  d.enable_line_drawing = Padless(Raw("enacs"));
  d.line_drawing = {Padless(Raw("smacs")), Padless(Raw("rmacs")), Padless(Raw("acsc"))};
  const std::string rep = Padless(Raw("rep"));
  // True for the form ESC [ count b, in which the count is written by "%d" just before the final
  // "b". An entry with "%p1%c\x1b[%p2%{1}%-%db" passes both tests; one that repeats by some other
  // sequence fails them.
  d.ecma_repeat = rep.find("\x1b[") != std::string::npos && rep.ends_with("db");
  d.mouse_key = !Padless(Raw("kmous")).empty();
  d.mouse_string = !Padless(Raw("XM")).empty();
  return read;
}

// Puts a whole reading on one line, so that a single comparison covers it and a mismatch shows
// both sides in full, with control bytes escaped. A field added to the description is compared
// only once it is printed here as well. Of each key event only the code is shown.
std::string Shown(const Read& read) {
  const TerminalDescription& d = read.d;
  std::ostringstream out;
  out << d.colours << " " << d.lines << "x" << d.columns << " keys";
  for (const auto& [bytes, key] : read.keys)
    out << " " << testing::PrintToString(bytes) << "=" << key.code;
  for (const std::string* s : {&d.enter_alternate, &d.leave_alternate, &d.home, &d.hide_cursor,
                               &d.show_cursor, &d.reset_attributes, &d.enable_line_drawing,
                               &d.line_drawing.enter, &d.line_drawing.leave, &d.line_drawing.map})
    out << " " << testing::PrintToString(*s);
  out << " rep " << d.ecma_repeat << " mouse " << d.mouse_key << d.mouse_string;
  return out.str();
}

// An entry's file is named after the terminal, whatever subdirectory it lies in, so the file name
// alone is enough. The set keeps a name once even when several of the directories hold it.
std::set<std::string> InstalledNames() {
  std::set<std::string> names;
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    // With an error code to fill, a directory that does not exist gives an empty walk instead of
    // an exception.
    std::error_code error;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir, error))
      if (file.is_regular_file(error)) names.insert(file.path().filename().string());
  }
  return names;
}

TEST(CompiledTerminfo, EveryInstalledEntryReadsAsTheLibraryReadsIt) {
  // Either variable could send a reader to a database other than the directories InstalledNames
  // walks.
  unsetenv("TERMINFO");
  unsetenv("TERMINFO_DIRS");
  // Has to come before the first setupterm, which is where the library settles the size.
  use_env(false);
  const std::set<std::string> names = InstalledNames();
  // Without a floor on the number of names, a machine with no database would pass by comparing
  // nothing.
  ASSERT_GT(names.size(), 10u) << "no terminfo database here";
  int compared = 0;
  for (const std::string& name : names) {
    int status = 0;
    // With a status pointer given, setupterm returns its failure; with null it would print a
    // message and end the test process.
    const bool found = setupterm(name.c_str(), STDERR_FILENO, &status) == 0 && status == 1;
    if (!found) {
      // A refused entry can still have been made the current terminal, so it is released before
      // the next name.
      if (cur_term != nullptr) del_curterm(cur_term);
      continue;
    }
    // Everything is copied out of the library's entry before the next line frees it.
    const std::string library = Shown(FromLibrary());
    del_curterm(cur_term);
    const DescriptionRead ours = ReadTerminalDescription(name);
    ASSERT_TRUE(ours.description.has_value() && ours.entry.has_value())
        << name << ": " << ours.failure;
    EXPECT_EQ(Shown({*ours.description, TerminfoKeys(*ours.entry)}), library) << name;
    ++compared;
  }
  // Skipped names do not count, so this catches a run in which setupterm refused nearly
  // everything.
  EXPECT_GT(compared, 10);
}

// Gives the bytes of the first candidate that opens, or an empty string when none does. The three
// null arguments leave only the system directories to search.
std::string EntryBytes(const std::string& term) {
  for (const std::string& path : TerminfoCandidates(term, nullptr, nullptr, nullptr)) {
    std::ifstream in(path, std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), {});
  }
  return "";
}

// Any prefix of an entry, and the entry with any one byte changed, is read
// or refused without reading outside the bytes.
TEST(CompiledTerminfo, BytesThatDoNotHoldTogetherAreRefusedOrReadWithinBounds) {
  const std::string whole = EntryBytes("xterm-256color");
  ASSERT_FALSE(whole.empty());
  ASSERT_TRUE(CompiledTerminfo::Parse(whole).has_value());
  // Shows that this entry has an extended section, so the changed bytes below reach that part of
  // the reader too.
  EXPECT_EQ(CompiledTerminfo::Parse(whole)->ExtendedString("XM").has_value(), true);
  // The header is six 16-bit numbers, 12 bytes in all, so no shorter prefix can be an entry.
  for (std::size_t n = 0; n < 12; ++n)
    EXPECT_FALSE(CompiledTerminfo::Parse(whole.substr(0, n)).has_value()) << n;
  // Longer prefixes may be read or refused, so no result is expected. The odd step makes the cuts
  // fall on even and odd lengths in turn: 12, 19, 26.
  for (std::size_t n = 12; n < whole.size(); n += 7) CompiledTerminfo::Parse(whole.substr(0, n));
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // In the high byte of a 16-bit number, 0x7f makes an offset or count of at least 32512 and
    // 0xff makes it negative, while 0 makes it small.
    for (const char c : {'\0', '\x7f', '\xff'}) {
      std::string changed = whole;
      changed[i] = c;
      if (const auto entry = CompiledTerminfo::Parse(changed)) {
        // An entry that parses may still hold a bad offset, so its strings are asked for as well.
        for (std::size_t s = 0; s < 420; ++s) entry->String(s);
        entry->ExtendedString("XM");
      }
    }
  }
  std::string wrong_magic = whole;
  // The magic number is stored low byte first, and neither 0x011A nor 0x021E has a low byte of
  // zero.
  wrong_magic[0] = 0;
  EXPECT_FALSE(CompiledTerminfo::Parse(wrong_magic).has_value());
}

TEST(CompiledTerminfo, WhereAnEntryIsLookedFor) {
  // Each directory gives two paths, one under the name's first letter and one under that letter's
  // code in hex: "x" is 78.
  const std::vector<std::string> plain = TerminfoCandidates("xterm", nullptr, nullptr, nullptr);
  EXPECT_EQ(plain, (std::vector<std::string>{"/etc/terminfo/x/xterm", "/etc/terminfo/78/xterm",
                                             "/lib/terminfo/x/xterm", "/lib/terminfo/78/xterm",
                                             "/usr/share/terminfo/x/xterm",
                                             "/usr/share/terminfo/78/xterm"}));
  const std::vector<std::string> all = TerminfoCandidates("vt100", "/t", "/h", "/a::/b");
  // Two paths for each of ten directories: /t, the one under /h, /a, three system directories for
  // the empty element, /b, and the three system directories again at the end. So /a starts at 4,
  // the empty element at 6 and, six paths later, /b at 12.
  ASSERT_EQ(all.size(), 2u * (1 + 1 + 1 + 3 + 1 + 3));
  EXPECT_EQ(all[0], "/t/v/vt100");
  EXPECT_EQ(all[2], "/h/.terminfo/v/vt100");
  EXPECT_EQ(all[4], "/a/v/vt100");
  EXPECT_EQ(all[6], "/etc/terminfo/v/vt100");  // the empty element
  EXPECT_EQ(all[12], "/b/v/vt100");
  // A name that is empty, holds a slash or starts with a dot gives no path at all, so it cannot
  // lead out of the database directories.
  for (const char* outside : {"", "../../etc/passwd", "a/b", ".hidden"})
    EXPECT_TRUE(TerminfoCandidates(outside, nullptr, nullptr, nullptr).empty()) << outside;
}

}  // namespace
}  // namespace vemo
