/*
 * Cuts the data before any Ctrl-Z into lines, pos_ moving past a line and its end at each Next,
 * with the line-end byte settled by the constructor's search for a CR.
 */
#include "store/line_reader.h"

namespace vemo {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';
}  // namespace

LineReader::LineReader(std::string_view bytes) {
  data_ = bytes.substr(0, bytes.find(kCtrlZ));
  lf_ends_lines_ = data_.find(kCr) == std::string_view::npos;
}

std::optional<std::string> LineReader::Next() {
  if (pos_ >= data_.size()) return std::nullopt;
  const char end_of_line = lf_ends_lines_ ? kLf : kCr;
  std::size_t i = pos_;
  bool after_kept_lf = false;  // the byte before was an LF kept as a character
  for (; i < data_.size(); ++i) {
    const char c = data_[i];
    // In "a\n\rb\r" the first CR follows a kept LF, so the line is "a\n\rb".
    if (c == end_of_line && !after_kept_lf) break;
    after_kept_lf = (c == kLf);
  }
  std::string line(data_.substr(pos_, i - pos_));
  if (i < data_.size()) {
    ++i;  // the line end itself
    // With LF line ends a second LF is an empty line, so none is skipped.
    if (!lf_ends_lines_)
      while (i < data_.size() && data_[i] == kLf) ++i;
  }
  pos_ = i;
  return line;
}

}  // namespace vemo
