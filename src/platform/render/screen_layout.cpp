/*
 * Decides what a terminal of a given size shows. LayoutFor either centres the grid or, when the
 * terminal is too small, fills the layout with a notice: NoticeText picks the wording and breaks
 * it into lines, and LayoutFor places those lines and, below them, the hint. ToScreenCell uses the
 * finished layout the other way round, turning the terminal cell of a mouse report into a grid
 * cell.
 */
#include "platform/render/screen_layout.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/core/cell_grid.h"

namespace vemo {

namespace {

constexpr int kMinRows = CellGrid::kRows - 1;

// The words of text in lines of at most width characters; nothing when a
// word is longer than that or more than max_lines lines are needed.
std::optional<std::vector<std::string>> Wrap(std::string_view text, int width, int max_lines) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string_view word = text.substr(pos, end - pos);
    // After the last word this lies past the end of the text, which ends the loop.
    pos = end + 1;
    if (word.size() > static_cast<std::size_t>(width)) return std::nullopt;
    // The 1 is the joining space: at width 10, a line of 8 characters takes a word of one letter
    // but not of two.
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= static_cast<std::size_t>(width))
      lines.back().append(" ").append(word);
    else
      lines.emplace_back(word);
  }
  if (static_cast<int>(lines.size()) > max_lines) return std::nullopt;
  return lines;
}

}  // namespace

std::vector<std::string> NoticeText(int lines, int cols) {
  // A size is one word: "80 x 24" is never broken across two lines.
  constexpr char kJoin = '\x01';
  const auto size = [](int width, int height) {
    return std::to_string(width) + kJoin + "x" + kJoin + std::to_string(height);
  };
  const std::string wanted = size(CellGrid::kCols, kMinRows);
  const std::string has = size(cols, lines);
  // Longest first, since the first one that wraps whole is used. The join byte counts as one
  // character, so a line keeps its width when the byte becomes a space.
  const std::string sentences[] = {
      "Vemo needs a terminal of " + wanted + "; this one is " + has + ".",
      "Vemo needs " + wanted + "; this is " + has + ".",
      wanted,
      std::to_string(CellGrid::kCols) + "x" + std::to_string(kMinRows),
  };
  // A negative width would turn huge in the unsigned comparisons of Wrap, and any word would pass
  // as short enough.
  if (lines < 1 || cols < 1) return {};
  for (const std::string& sentence : sentences) {
    if (auto wrapped = Wrap(sentence, cols, lines)) {
      for (std::string& line : *wrapped) std::replace(line.begin(), line.end(), kJoin, ' ');
      return *wrapped;
    }
  }
  // Narrower than "80x24": the size wanted, a piece per line.
  std::vector<std::string> pieces;
  const std::string& digits = sentences[3];
  // At 3 columns and 2 lines this gives "80x" and "24"; with 1 line only "80x" is shown.
  for (std::size_t i = 0; i < digits.size() && static_cast<int>(pieces.size()) < lines;
       i += static_cast<std::size_t>(cols))
    pieces.push_back(digits.substr(i, static_cast<std::size_t>(cols)));
  return pieces;
}

ScreenLayout LayoutFor(int lines, int cols, std::string_view hint) {
  ScreenLayout layout;
  if (lines < kMinRows || cols < CellGrid::kCols) {
    const auto add = [&](int line, const std::string& text) {
      layout.notice.push_back({line, (cols - static_cast<int>(text.size())) / 2, text});
    };
    const std::vector<std::string> text = NoticeText(lines, cols);
    const int top = (lines - static_cast<int>(text.size())) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) add(top + static_cast<int>(i), text[i]);
    // The size stays where it stands without the hint; the hint goes below.
    const int below = lines - top - static_cast<int>(text.size());
    if (hint.empty() || below < 1) return layout;
    const auto wrapped = Wrap(hint, cols, below);
    if (!wrapped) return layout;
    // With 4 lines below, a hint of 3 lines starts after a blank one, while a hint of 4 needs them
    // all.
    const int gap = static_cast<int>(wrapped->size()) < below ? 1 : 0;
    for (std::size_t i = 0; i < wrapped->size(); ++i)
      add(top + static_cast<int>(text.size()) + gap + static_cast<int>(i), (*wrapped)[i]);
    return layout;
  }
  layout.fits = true;
  layout.rows = lines >= CellGrid::kRows ? CellGrid::kRows : kMinRows;
  // An odd line left over goes below: 30 lines give top 2, with 3 lines under the grid.
  layout.top = (lines - layout.rows) / 2;
  layout.left = (cols - CellGrid::kCols) / 2;
  return layout;
}

bool ToScreenCell(const ScreenLayout& layout, MouseReport& report) {
  if (!layout.fits) return false;
  // Reports count from 1 but top from 0, so with top 2, terminal row 3 is screen row 1. The report
  // changes only when the cell is on the screen.
  const int row = report.row - layout.top;
  const int col = report.col - layout.left;
  if (row < 1 || row > layout.rows || col < 1 || col > CellGrid::kCols) return false;
  report.row = row;
  report.col = col;
  return true;
}

}  // namespace vemo
