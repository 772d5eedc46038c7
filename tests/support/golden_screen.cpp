/*
 * Turns a grid of character cells into readable text and back, and compares a test's screen with
 * the text stored for it. ScreenFileText writes glyph rows, attribute rows and a key, and
 * ParseScreenFile reads these sections back into a grid. ScreenMatchesGolden either stores the new
 * text or parses the stored one and compares the two grids cell by cell. Writer and parser share
 * the glyph table, the width of the row label and the layout of a key line, so a change to one
 * side needs the same change on the other.
 */
#include "support/golden_screen.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/cp437.h"
#include "support/utf8.h"

namespace vemo {
namespace {

// Attributes take their letters in this order, so at most 62 distinct attributes of one screen get
// a letter.
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kShownDifferences = 12;

constexpr std::array<std::string_view, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

char32_t GlyphOf(std::uint8_t code) {
  if (code == 0) return U'\u2400';
  if (code == 255) return U'\u2423';
  return Cp437ToUnicode(code);
}

// The inverse of GlyphOf, built once on first use. Where two codes share a glyph, the later
// assignment replaces the earlier, so the lowest code wins.
const std::map<char32_t, std::uint8_t>& CodesByGlyph() {
  static const std::map<char32_t, std::uint8_t> codes = [] {
    std::map<char32_t, std::uint8_t> m;
    for (int code = 255; code >= 0; --code)  // 32 wins over any other blank
      m[GlyphOf(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
    return m;
  }();
  return codes;
}

// The code points of a UTF-8 text; nothing when it is not well formed.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the length; 0x80 to 0xBF can only continue a glyph, so it gets 0
    // and the text is refused. U+2400 is E2 90 80: 0xE2 & 0x0F is 2, then 0x10 and 0x00 are
    // shifted in six bits at a time, which makes 0x2400.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    out += cp;
    i += length;
  }
  return out;
}

// Three characters for rows 1 to 25, as in " 1|": ParseScreenFile looks for the bar at index 2 and
// cuts three characters off.
std::string RowLabel(int row) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%2d|", row);
  return buffer;
}

std::string DescribeCell(Cell cell) {
  std::string glyph;
  AppendUtf8(GlyphOf(cell.ch), glyph);
  return "'" + glyph + "' (" + std::to_string(cell.ch) + ") in " + DescribeAttribute(cell.attr);
}

std::string GoldenPath(std::string_view name) {
  return std::string(VEMO_GOLDEN_DIR) + "/" + std::string(name) + ".screen";
}

bool Updating() {
  const char* update = std::getenv("VEMO_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

}  // namespace

// Bits 0 to 3 pick the foreground, bits 4 to 6 the background, and bit 7 is the blink. 0x9E splits
// into 14, 1 and a set top bit: "9E yellow on blue, blinking".
std::string DescribeAttribute(std::uint8_t attr) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", attr);
  std::string text = std::string(hex) + " " + std::string(kColourNames[attr & 15]) + " on " +
                     std::string(kColourNames[(attr >> 4) & 7]);
  if (attr & 0x80) text += ", blinking";
  return text;
}

std::string ScreenFileText(const CellGrid& grid, std::string_view title) {
  std::map<std::uint8_t, char> letter_of;
  std::vector<std::uint8_t> in_order;
  std::string glyphs = "glyphs\n", attributes = "attributes\n";
  for (int row = 1; row <= CellGrid::kRows; ++row) {
    glyphs += RowLabel(row);
    attributes += RowLabel(row);
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const Cell cell = grid.At(row, col);
      AppendUtf8(GlyphOf(cell.ch), glyphs);
      // A new attribute starts as '?' and gets the next letter while there are some left. From the
      // 63rd on it keeps '?' and has no key line, so ParseScreenFile refuses such a text.
      auto [it, added] = letter_of.try_emplace(cell.attr, '?');
      if (added && in_order.size() < kLetters.size()) {
        it->second = kLetters[in_order.size()];
        in_order.push_back(cell.attr);
      }
      attributes += it->second;
    }
    glyphs += "|\n";
    attributes += "|\n";
  }
  std::string key = "key\n";
  // The key follows the order of first appearance, row by row, so equal grids give the same
  // letters and the same text.
  for (const std::uint8_t attr : in_order)
    key += std::string(1, letter_of[attr]) + " " + DescribeAttribute(attr) + "\n";
  return "# " + std::string(title) +
         "\n# The glyphs of the 25 rows, then one letter a cell for its attribute, named in the\n"
         "# key below. Rewritten by running the tests with VEMO_UPDATE_GOLDEN=1.\n" +
         glyphs + attributes + key;
}

std::optional<CellGrid> ParseScreenFile(std::string_view text, std::string& error) {
  std::vector<std::string_view> glyph_rows, attribute_rows;
  std::map<char, std::uint8_t> attr_of;
  // Where the current section's rows go; null before the first heading and inside the key, where a
  // row line is an error.
  std::vector<std::string_view>* rows = nullptr;
  bool in_key = false;
  const auto fail = [&error](std::string reason) -> std::optional<CellGrid> {
    error = std::move(reason);
    return std::nullopt;
  };
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Row lines start with a space or a digit and key lines with a letter or a digit, so a leading
    // '#' cannot be data.
    if (line.empty() || line[0] == '#') continue;
    if (line == "glyphs" || line == "attributes" || line == "key") {
      rows = line == "glyphs" ? &glyph_rows : line == "attributes" ? &attribute_rows : nullptr;
      in_key = line == "key";
      continue;
    }
    if (in_key) {
      // "B 70 black on light grey": the letter and the hex byte.
      if (line.size() < 4 || line[1] != ' ') return fail("bad key line: " + std::string(line));
      attr_of[line[0]] = static_cast<std::uint8_t>(
          std::strtoul(std::string(line.substr(2, 2)).c_str(), nullptr, 16));
      continue;
    }
    if (rows == nullptr || line.size() < 4 || line[2] != '|' || line.back() != '|')
      return fail("bad line: " + std::string(line));
    // Drops the three-character label and the closing bar: an attribute row of 84 bytes leaves its
    // 80 letters. The views point into text, which must stay alive until the grid is filled.
    rows->push_back(line.substr(3, line.size() - 4));
  }
  if (glyph_rows.size() != CellGrid::kRows || attribute_rows.size() != CellGrid::kRows)
    return fail("expected 25 rows of glyphs and 25 of attributes");
  CellGrid grid;
  for (int row = 1; row <= CellGrid::kRows; ++row) {
    const auto glyphs = DecodeUtf8(glyph_rows[static_cast<std::size_t>(row - 1)]);
    const std::string_view letters = attribute_rows[static_cast<std::size_t>(row - 1)];
    // Glyphs are counted after decoding, since one can take up to three bytes; attribute letters
    // take one byte each.
    if (!glyphs || glyphs->size() != CellGrid::kCols || letters.size() != CellGrid::kCols)
      return fail("row " + std::to_string(row) + " is not 80 cells wide");
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const auto code = CodesByGlyph().find((*glyphs)[static_cast<std::size_t>(col - 1)]);
      const auto attr = attr_of.find(letters[static_cast<std::size_t>(col - 1)]);
      if (code == CodesByGlyph().end() || attr == attr_of.end())
        return fail("row " + std::to_string(row) + ", column " + std::to_string(col) +
                    ": no such glyph or attribute letter");
      grid.At(row, col) = Cell{code->second, attr->second};
    }
  }
  return grid;
}

testing::AssertionResult ScreenMatchesGolden(const char* grid_expression, const char*,
                                             const CellGrid& grid, std::string_view name) {
  const std::string path = GoldenPath(name);
  const std::string shown = ScreenFileText(grid, "Screen \"" + std::string(name) + "\"");
  if (Updating()) {
    std::ofstream(path, std::ios::binary) << shown;
    std::fprintf(stderr, "rewrote %s: look at it before committing it\n", path.c_str());
    return testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return testing::AssertionFailure()
           << "no golden screen " << path << " (VEMO_UPDATE_GOLDEN=1 writes it)";
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  // The comparison is between cells, not texts, so another title, comment or choice of letters in
  // the file does not count as a difference.
  const std::optional<CellGrid> expected = ParseScreenFile(text, error);
  if (!expected) return testing::AssertionFailure() << path << ": " << error;

  int differences = 0;
  std::string report;
  for (int row = 1; row <= CellGrid::kRows; ++row)
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const Cell want = expected->At(row, col), got = grid.At(row, col);
      if (want == got) continue;
      // The count goes on past the limit, so the message gives the full number but describes only
      // the first 12 cells.
      if (++differences <= kShownDifferences)
        report += "  row " + std::to_string(row) + ", column " + std::to_string(col) +
                  ": expected " + DescribeCell(want) + ", shown " + DescribeCell(got) + "\n";
    }
  if (differences == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << grid_expression << " differs from " << path << " in " << differences << " cells:\n"
         << report << (differences > kShownDifferences ? "  ...\n" : "") << "What is shown:\n"
         << shown << "(VEMO_UPDATE_GOLDEN=1 rewrites the file when the new screen is right.)";
}

}  // namespace vemo
