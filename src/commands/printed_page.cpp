/*
 * Page text is built by line number as pieces without line ends, and PrinterLine turns pieces into
 * bytes while tracking the column. PageBytes joins the two, calling End after each line's pieces.
 */
#include "commands/printed_page.h"

namespace vemo {

namespace {
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr char kFormFeed = '\f';

// The leading blank keeps entry texts aligned: 9 gives " 9. " and 10 gives "10. ", four characters
// each.
std::string EntryNumber(int n) {
  std::string number = n < 10 ? " " : "";
  return number + std::to_string(n) + ". ";
}
}  // namespace

std::vector<std::string> PageLinePieces(int line, const PageSource& source) {
  const std::string indent(33, ' ');
  switch (line) {
    case 1: return {std::string(35, ' ') + "Vemo  List"};
    case 3: return {indent + "Date: ", source.date()};
    case 4: return {indent + "Time: ", source.time()};
    case 19: return {std::string(1, kFormFeed)};
    default: break;
  }
  if (line >= 6 && line <= 18) return {EntryNumber(line - 5) + source.entry(line - 5)};
  return {std::string()};  // lines 2 and 5
}

void PrinterLine::Piece(std::string_view text) {
  const auto length = static_cast<int>(text.size());
  // At position 75 a 5-character piece stays, since 80 is not over 80; 6 characters start a new
  // line.
  if (length <= kPrinterLineWidth && position_ + length > kPrinterLineWidth) End();
  for (const char c : text) {
    Char(static_cast<std::uint8_t>(c));
    if (position_ == kPrinterLineWidth) End();
  }
}

void PrinterLine::End() {
  send_(kCarriageReturn);
  send_(kLineFeed);
  // Reached only once both bytes went out; a throw from either leaves the old position.
  position_ = 0;
}

void PrinterLine::Char(std::uint8_t byte) {
  send_(byte);
  ++position_;
}

std::string PageBytes(const PageSource& source) {
  std::string bytes;
  PrinterLine line([&bytes](std::uint8_t b) { bytes.push_back(static_cast<char>(b)); });
  for (int n = 1; n <= kPageLines; ++n) {
    for (const std::string& piece : PageLinePieces(n, source)) line.Piece(piece);
    line.End();
  }
  return bytes;
}

}  // namespace vemo
