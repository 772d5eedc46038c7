#include "platform/terminal/terminal_description.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/terminal/compiled_terminfo.h"

namespace vemo {
namespace {

// Where each capability sits in the compiled entry's standard order.
namespace cap {
constexpr std::size_t kColumns = 0, kLines = 2, kColours = 13;
constexpr std::size_t kHome = 12, kHideCursor = 13, kShowCursor = 16, kEnterAlternate = 28,
                      kResetAttributes = 39, kLeaveAlternate = 40, kEnterLineDrawing = 25,
                      kLeaveLineDrawing = 38, kLineDrawingMap = 146, kEnableLineDrawing = 155,
                      kRepeat = 121, kMouseKey = 355;
}  // namespace cap

struct NamedKey {
  std::size_t capability;
  KeyEvent key;
};

const NamedKey kKeys[] = {
    {66, KeyEvent::Extended(scan::kF1)},        // kf1
    {68, KeyEvent::Extended(scan::kF2)},        // kf2
    {69, KeyEvent::Extended(scan::kF3)},        // kf3
    {70, KeyEvent::Extended(scan::kF4)},        // kf4
    {71, KeyEvent::Extended(scan::kF5)},        // kf5
    {87, KeyEvent::Extended(scan::kUp)},        // kcuu1
    {61, KeyEvent::Extended(scan::kDown)},      // kcud1
    {79, KeyEvent::Extended(scan::kLeft)},      // kcub1
    {83, KeyEvent::Extended(scan::kRight)},     // kcuf1
    {76, KeyEvent::Extended(scan::kHome)},      // khome
    {164, KeyEvent::Extended(scan::kEnd)},      // kend
    {77, KeyEvent::Extended(scan::kInsert)},    // kich1
    {59, KeyEvent::Extended(scan::kDelete)},    // kdch1
    {82, KeyEvent::Extended(scan::kPageUp)},    // kpp
    {81, KeyEvent::Extended(scan::kPageDown)},  // knp
    {165, KeyEvent::Char(13)},                  // kent
    {55, KeyEvent::Char(8)},                    // kbs
};

// A string as raw bytes, without its $<..> padding.
std::string WithoutPadding(const std::optional<std::string>& value) {
  std::string out;
  if (!value) return out;
  if (value->find("$<") == std::string::npos) return *value;  // most have none
  out.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (value->compare(i, 2, "$<") == 0) {
      const std::size_t end = value->find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out.push_back((*value)[i]);
  }
  return out;
}

TerminalDescription Describe(const CompiledTerminfo& entry) {
  TerminalDescription d;
  d.colours = std::max(0, entry.Number(cap::kColours));
  d.lines = std::max(0, entry.Number(cap::kLines));
  d.columns = std::max(0, entry.Number(cap::kColumns));
  const auto string = [&](std::size_t index) { return WithoutPadding(entry.String(index)); };
  d.enter_alternate = string(cap::kEnterAlternate);
  d.leave_alternate = string(cap::kLeaveAlternate);
  d.home = string(cap::kHome);
  d.hide_cursor = string(cap::kHideCursor);
  d.show_cursor = string(cap::kShowCursor);
  d.reset_attributes = string(cap::kResetAttributes);
  d.enable_line_drawing = string(cap::kEnableLineDrawing);
  d.line_drawing = {string(cap::kEnterLineDrawing), string(cap::kLeaveLineDrawing),
                    string(cap::kLineDrawingMap)};
  // The encoder writes the ECMA-48 form: the glyph, then CSI count b.
  const std::string rep = string(cap::kRepeat);
  d.ecma_repeat = rep.find("\x1b[") != std::string::npos && rep.ends_with("db");
  d.mouse_key = !string(cap::kMouseKey).empty();
  d.mouse_string = !WithoutPadding(entry.ExtendedString("XM")).empty();
  return d;
}

// Descriptors or memory ran out: no fault of the terminal's, and the
// report says so.
bool OutOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// One candidate file's bytes, or nothing with errno saying why.
std::optional<std::string> ReadEntryFile(const std::string& path) {
  // Larger than any compiled entry: a bigger file is not one.
  constexpr off_t kMaxEntry = 1 << 17;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxEntry) {
    // One byte more than the size: a file that grew meanwhile is refused.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    ssize_t n = 0;
    // A read that brings all the bytes the size said, and no more, is the
    // whole file: no second read for its end.
    const auto size = static_cast<std::size_t>(st.st_size);
    while (got < data.size()) {
      n = read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (got == size) {
        n = 0;
        break;
      }
    }
    if (n == 0 && got <= size) {
      data.resize(got);
      bytes = std::move(data);
    }
  }
  const int saved = errno;
  close(fd);
  errno = saved;
  return bytes;
}

}  // namespace

DescriptionRead ReadTerminalDescription(const std::string& term) {
  DescriptionRead read;
  const bool found = ForEachTerminfoCandidate(
      term, std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"),
      [&read](const std::string& path) {
        errno = 0;
        std::optional<std::string> bytes = ReadEntryFile(path);
        if (!bytes) {
          if (!OutOfResources(errno)) return false;
          read.failure =
              std::string("cannot read the terminal description: ") + std::strerror(errno);
          return true;
        }
        read.entry = CompiledTerminfo::Parse(*std::move(bytes));
        if (read.entry) read.description = Describe(*read.entry);
        return read.entry.has_value();
      });
  if (!found) read.failure = "cannot use this terminal (TERM=" + term + ")";
  return read;
}

KeySequences TerminfoKeys(const CompiledTerminfo& entry) {
  KeySequences keys;
  keys.reserve(std::size(kKeys));
  for (const NamedKey& named : kKeys) {
    std::optional<std::string> value = entry.String(named.capability);
    if (value && !value->empty()) keys.emplace_back(*std::move(value), named.key);
  }
  return keys;
}

KeySequences TerminfoKeysOf(const std::string& term) {
  const DescriptionRead read = ReadTerminalDescription(term);
  return read.entry ? TerminfoKeys(*read.entry) : KeySequences{};
}

}  // namespace vemo
