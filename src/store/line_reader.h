// Reads the data file's lines, one at a time, by rules that accept both the
// files the program writes (CR LF line ends) and files edited by hand:
//   - a line ends at a CR; LFs right after that CR are skipped, however many;
//   - an LF that does not follow a CR directly is a character of the line,
//     and a CR right after such an LF is a character too;
//   - the data ends at the end of the file or the first Ctrl-Z, whichever
//     comes first; a last line that has characters but no CR counts, less
//     any LFs it ends with.
// A file with no CR byte at all is a Unix text file: its lines end at LF.
// Lines of any length come back whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vemo {

class LineReader {
 public:
  explicit LineReader(std::string_view bytes);

  // The next line, or nothing when the data has ended.
  std::optional<std::string> Next();

  // The bytes after the lines read so far and the last one's own line end
  // (its CR and one LF, or a Unix text file's LF), to the end of the file:
  // the lines not read and, from a Ctrl-Z on, every byte after the data.
  // Empty when they hold no further line and no Ctrl-Z (nothing, or only
  // LFs). A save writes them back after the entries, and they come back
  // here alike.
  std::string_view Rest() const;

 private:
  std::string_view bytes_;  // the whole file
  std::string_view data_;   // up to the first Ctrl-Z
  std::size_t pos_ = 0;
  std::size_t rest_ = 0;  // where Rest() starts
  bool lf_ends_lines_ = false;
};

}  // namespace vemo
