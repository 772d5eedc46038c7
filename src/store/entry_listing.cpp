/*
 * Turns the list file's bytes into entries and entries into numbered lines, each CP437 byte going
 * through its Unicode glyph to the locale's bytes.
 */
#include "store/entry_listing.h"

#include <climits>
#include <cwchar>
#include <optional>

#include "platform/core/cp437.h"
#include "store/line_reader.h"

namespace vemo {

EntryArray EntriesOfFile(std::string_view file_bytes) {
  EntryArray entries{};
  LineReader reader(file_bytes);
  for (std::string& entry : entries) {
    std::optional<std::string> line = reader.Next();
    if (line) entry = std::move(*line);
  }
  // Done after the reads: an empty line has used up one of them, so moving up never brings in a
  // line from beyond the array.
  MoveNonEmptyUp(entries);
  return entries;
}

std::string GlyphInLocale(char32_t glyph) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
  // wcrtomb gives -1 for a glyph the locale cannot encode.
  if (length == static_cast<std::size_t>(-1) || length == 0) return "?";
  return std::string(bytes, length);
}

std::string EntryListing(const EntryArray& entries, bool all) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    if (entry.empty() && !all) continue;
    const std::size_t n = i + 1;
    if (n < 10) out += ' ';
    out += std::to_string(n);
    out += ':';
    if (!entry.empty()) out += ' ';
    for (const char c : entry) {
      // Through uint8_t, as a signed char would make codes from 128 up negative.
      out += GlyphInLocale(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    out += '\n';
  }
  return out;
}

}  // namespace vemo
