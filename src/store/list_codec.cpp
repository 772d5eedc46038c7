#include "store/list_codec.h"

#include <climits>
#include <cstdint>
#include <cwchar>

#include "platform/core/cp437.h"

namespace vemo {

using list_bytes::kCr;
using list_bytes::kCtrlZ;
using list_bytes::kLf;

LineReader::LineReader(std::string_view bytes) : bytes_(bytes) {
  data_ = bytes.substr(0, bytes.find(kCtrlZ));
  lf_ends_lines_ = data_.find(kCr) == std::string_view::npos;
}

std::optional<std::string> LineReader::Next() {
  const std::optional<std::string_view> line = NextView();
  if (!line) return std::nullopt;
  return std::string(*line);
}

std::optional<std::string_view> LineReader::NextView() {
  if (pos_ >= data_.size()) return std::nullopt;
  const char end_of_line = lf_ends_lines_ ? kLf : kCr;
  std::size_t i = pos_;
  bool after_kept_lf = false;  // the byte before was an LF kept as a character
  for (; i < data_.size(); ++i) {
    const char c = data_[i];
    if (c == end_of_line && !after_kept_lf) break;
    after_kept_lf = (c == kLf);
  }
  std::size_t end = i;
  // LFs that end the last line, which no CR ends, are line-end debris: kept
  // as characters they would run into the CR LF the save puts after the
  // line, and the next load would read that and the lines after it as part
  // of this one.
  if (i == data_.size() && !lf_ends_lines_)
    while (end > pos_ && data_[end - 1] == kLf) --end;
  const std::string_view line = data_.substr(pos_, end - pos_);
  if (i < data_.size()) {
    ++i;  // the line end itself
    if (!lf_ends_lines_ && i < data_.size() && data_[i] == kLf) ++i;
  }
  // Further LFs are skipped as line-end debris, but a save that keeps the
  // rest keeps them too: after the CR LF it writes, they read back alike.
  rest_ = i;
  if (!lf_ends_lines_)
    while (i < data_.size() && data_[i] == kLf) ++i;
  pos_ = i;
  return line;
}

std::string_view LineReader::Rest() const {
  // A Ctrl-Z and whatever follows it are not data, but they are the file's:
  // kept whole, they come back after the entries and end the data there.
  if (data_.size() < bytes_.size()) return bytes_.substr(rest_);
  const std::string_view rest = data_.substr(rest_);
  if (rest.find_first_not_of(kLf) == std::string_view::npos) return {};
  return rest;
}

ListContents DecodeList(std::string_view bytes) {
  ListContents contents;
  LineReader reader(bytes);
  for (std::string& entry : contents.entries) {
    std::optional<std::string> line = reader.Next();
    if (line) entry = std::move(*line);
  }
  contents.rest = std::string(reader.Rest());
  MoveNonEmptyUp(contents.entries);
  return contents;
}

EntryArray EntriesOfFile(std::string_view file_bytes) {
  EntryArray entries{};
  LineReader reader(file_bytes);
  for (std::string& entry : entries) {
    std::optional<std::string> line = reader.Next();
    if (line) entry = std::move(*line);
  }
  MoveNonEmptyUp(entries);
  return entries;
}

std::string EncodeEntries(const EntryArray& entries, std::string_view rest) {
  std::string bytes;
  // One allocation of the right size: growing by doubling would hold the
  // old buffer and the new one at once.
  std::size_t size = 0;
  for (const std::string& entry : entries) size += entry.size() + 2;
  bytes.reserve(size + rest.size());
  for (const std::string& entry : entries) {
    bytes += entry;
    bytes += "\r\n";
  }
  bytes += rest;
  return bytes;
}

std::string EncodeList(const ListContents& contents) {
  return EncodeEntries(contents.entries, contents.rest);
}

TextRows ViewsOf(const EntryArray& entries) {
  TextRows texts;
  for (std::size_t n = 0; n < entries.size(); ++n) texts[n] = entries[n];
  return texts;
}

BytePieces EncodedPieces(const EntryArray& entries, std::string_view rest) {
  return EncodedPieces(ViewsOf(entries), rest);
}

BytePieces EncodedPieces(const TextRows& entries, std::string_view rest) {
  static constexpr std::string_view kLineEnd = "\r\n";
  BytePieces pieces;
  pieces.reserve(2 * entries.size() + 1);
  for (const std::string_view entry : entries) {
    pieces.push_back(entry);
    pieces.push_back(kLineEnd);
  }
  if (!rest.empty()) pieces.push_back(rest);
  return pieces;
}

bool LoadsBackAsWritten(std::string_view entry_bytes) {
  for (const char ends : {list_bytes::kCr, list_bytes::kLf, list_bytes::kCtrlZ})
    if (entry_bytes.find(ends) != std::string_view::npos) return false;
  return true;
}

std::string GlyphInLocale(char32_t glyph) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) return "?";
  return std::string(bytes, length);
}

std::string EntryListing(const EntryArray& entries, bool all) {
  std::string out;
  WriteEntryListing(entries, all, [&out](std::string_view piece) { out += piece; });
  return out;
}

void WriteEntryListing(const EntryArray& entries, bool all,
                       const std::function<void(std::string_view)>& out) {
  // Each code's glyph looked up once, not once a character.
  std::array<std::string, 256> glyphs;
  for (std::size_t c = 0; c < glyphs.size(); ++c)
    glyphs[c] = GlyphInLocale(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  std::string piece;
  piece.reserve(kListingPiece);
  const auto put = [&](std::string_view bytes) {
    if (piece.size() + bytes.size() > kListingPiece) {
      out(piece);
      piece.clear();
    }
    piece += bytes;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    if (entry.empty() && !all) continue;
    const std::size_t n = i + 1;
    put((n < 10 ? " " : "") + std::to_string(n) + (entry.empty() ? ":" : ": "));
    for (const char c : entry) put(glyphs[static_cast<std::uint8_t>(c)]);
    put("\n");
  }
  if (!piece.empty()) out(piece);
}

}  // namespace vemo
