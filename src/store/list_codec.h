// The data file's format in one place: how its bytes are read as lines, as
// the thirteen entries and what follows them, how the entries are written
// back, and how an entry is shown as text outside the screen (vemo --list).
//
// Reading accepts both the files the program writes (CR LF line ends) and
// files edited by hand:
//   - a line ends at a CR; LFs right after that CR are skipped, however many;
//   - an LF that does not follow a CR directly is a character of the line,
//     and a CR right after such an LF is a character too;
//   - the data ends at the end of the file or the first Ctrl-Z, whichever
//     comes first; a last line that has characters but no CR counts, less
//     any LFs it ends with.
// A file with no CR byte at all is a Unix text file: its lines end at LF.
// Lines of any length come back whole.
//
// The entries are read by the start-up load's rules (empty lines move up);
// the rest (the lines after the thirteenth and, from a Ctrl-Z on, every
// byte after the data) is kept as it is and written back after the entries.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/file_system.h"
#include "store/task_store.h"

namespace vemo {

// The bytes the format is made of.
namespace list_bytes {
inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kCtrlZ = '\x1a';  // the end of the data
}  // namespace list_bytes

class LineReader {
 public:
  explicit LineReader(std::string_view bytes);

  // The next line, or nothing when the data has ended.
  std::optional<std::string> Next();
  // The same line where it lies in the bytes.
  std::optional<std::string_view> NextView();

  // The bytes after the lines read so far and the last one's own line end
  // (its CR and one LF, or a Unix text file's LF), to the end of the file:
  // the lines not read and, from a Ctrl-Z on, every byte after the data.
  // Empty when they hold no further line and no Ctrl-Z (nothing, or only
  // LFs). A save writes them back after the entries, and they come back
  // here alike.
  std::string_view Rest() const;
  // The same bytes as they are, also when they are only LFs.
  std::string_view RestAsItIs() const { return bytes_.substr(rest_); }

 private:
  std::string_view bytes_;  // the whole file
  std::string_view data_;   // up to the first Ctrl-Z
  std::size_t pos_ = 0;
  std::size_t rest_ = 0;  // where Rest() starts
  bool lf_ends_lines_ = false;
};

using EntryArray = std::array<std::string, TaskStore::kEntries>;

// The form in which the one-shot commands change the file and in which the
// running program reads another program's change.
struct ListContents {
  EntryArray entries{};
  std::string rest;
};

ListContents DecodeList(std::string_view bytes);

// The entries alone, as the program would show them from the same file.
EntryArray EntriesOfFile(std::string_view file_bytes);

// Each entry and CR LF, then the rest.
std::string EncodeEntries(const EntryArray& entries, std::string_view rest);
std::string EncodeList(const ListContents& contents);
// The same bytes as pieces to write one after another, from where the
// entries and the rest are held: never a second copy of them.
BytePieces EncodedPieces(const EntryArray& entries, std::string_view rest);
BytePieces EncodedPieces(const TextRows& entries, std::string_view rest);
// Whether piece n of EncodedPieces is an entry's text (the others are the
// line ends and the rest).
constexpr bool IsEntryPiece(std::size_t n) {
  return n < std::size_t{2} * TaskStore::kEntries && n % 2 == 0;
}
// Whether bytes of an entry come back from a load of the file as they
// were written: they hold nothing that ends a line or the data.
bool LoadsBackAsWritten(std::string_view entry_bytes);

// The entries as views of where they are held.
TextRows ViewsOf(const EntryArray& entries);

// The entries as text for scripts and status bars: one line each, "N: text",
// the number right-aligned in two places as on the screen, the text in the
// character set of the user's locale. Every CP437 code, the control codes
// among them, comes out as the glyph the screen shows for it; a glyph the
// locale's character set lacks comes out as '?', so the output never holds
// a control character. With all false the empty entries are left out; an
// empty entry that is listed is its number and colon alone.
std::string EntryListing(const EntryArray& entries, bool all);
// The same listing a piece at a time, each of at most kListingPiece bytes,
// so that a large entry is never held a second time as its text.
inline constexpr std::size_t kListingPiece = std::size_t{64} * 1024;
void WriteEntryListing(const EntryArray& entries, bool all,
                       const std::function<void(std::string_view)>& out);

// One glyph in the current locale's character set (LC_CTYPE), or "?".
std::string GlyphInLocale(char32_t glyph);

}  // namespace vemo
