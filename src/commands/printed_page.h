// The printed page of the task list, and the printer's line width rule.
//
// The page is nineteen lines: the heading, the date, the time, the thirteen
// numbered entries and a form feed, each line ended by CR LF. Lines 3 and 4
// are two pieces each (the label, then the date or time); every other line
// is one piece. The date and time are read from the source when their line
// is built, so a line sent again after a printer failure shows the time of
// the new attempt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

inline constexpr int kPageLines = 19;
inline constexpr int kPrinterLineWidth = 80;

// Where a page line's text comes from.
struct PageSource {
  std::function<std::string(int)> entry;  // entries 1 to 13
  std::function<std::string()> date;      // mm-dd-yyyy
  std::function<std::string()> time;      // hh:mm:ss
};

// The pieces of page line 1 to 19, in sending order.
std::vector<std::string> PageLinePieces(int line, const PageSource& source);

// The printer's line position and the width rule: a piece of at most 80
// characters that would not fit in the rest of the line starts a new line;
// a longer piece is not moved; after the 80th character of a line a line end
// follows at once. Bytes go out one at a time through `send`; when it throws,
// the position counts only the bytes that went through before, just as the
// printer head stays where it stopped.
class PrinterLine {
 public:
  using Send = std::function<void(std::uint8_t)>;
  explicit PrinterLine(Send send) : send_(std::move(send)) {}

  void Piece(std::string_view text);
  // CR LF: the end of a page line.
  void End();

  int position() const { return position_; }

 private:
  void Char(std::uint8_t byte);

  Send send_;
  int position_ = 0;
};

// The bytes of the whole page when every byte goes through.
std::string PageBytes(const PageSource& source);

}  // namespace vemo
