// A compiled terminfo entry, read from the database's own files: where
// the entry for a name lives, and what its numbers and strings are. The
// bytes may come from any file TERMINFO names, so every count and offset is
// checked against the data before use; an entry that does not hold together
// is no entry.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo {

class CompiledTerminfo {
 public:
  // The entry read from a compiled file's bytes; nothing when they are not
  // one (a wrong magic number, a count or offset past the end). The entry
  // keeps the bytes.
  static std::optional<CompiledTerminfo> Parse(std::string entry_bytes);
  static std::optional<CompiledTerminfo> Parse(std::string_view bytes) {
    return Parse(std::string(bytes));
  }

  // A standard number by its index in the terminfo order (cols 0, lines 2,
  // colors 13); -1 when absent.
  int Number(std::size_t index) const;
  // A standard string by its index (cup 10, smcup 28 ...); nothing when
  // absent or cancelled.
  std::optional<std::string> String(std::size_t index) const;
  // A user-defined (extended) string by its name, such as XM.
  std::optional<std::string> ExtendedString(std::string_view name) const;

  // Where a string lies in the entry's bytes; size -1 when it is absent.
  struct Span {
    int at = 0;
    int size = -1;
  };

 private:
  std::optional<std::string> Text(Span span) const;

  // The strings stay in the entry's bytes until asked for, and so do their
  // offsets: a terminal's entry has hundreds, of which the program uses a
  // few dozen.
  std::string bytes_;
  std::vector<int> numbers_;
  std::size_t offsets_at_ = 0;  // where the strings' offsets begin in bytes_
  std::size_t string_count_ = 0;
  std::size_t table_at_ = 0;  // the string table, in bytes_
  std::size_t table_size_ = 0;
  std::vector<std::pair<Span, Span>> extended_strings_;  // name, value
};

// The files that may hold the entry for `term`, in the order they are tried:
// TERMINFO, ~/.terminfo, each of TERMINFO_DIRS (an empty element standing
// for the system's directories), then /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo; in each, under the name's first letter and under its
// hexadecimal code. None for a name that could leave those directories.
std::vector<std::string> TerminfoCandidates(const std::string& term, const char* terminfo,
                                            const char* home, const char* terminfo_dirs);
// The same files in the same order, one at a time in one path, until
// visit returns true; true when it did. A start that stops at the first
// file that holds the entry makes no path it does not try.
bool ForEachTerminfoCandidate(const std::string& term, const char* terminfo, const char* home,
                              const char* terminfo_dirs,
                              const std::function<bool(const std::string& path)>& visit);

}  // namespace vemo
