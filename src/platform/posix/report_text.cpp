#include "platform/posix/report_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/core/utf8.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// The length of the printable character at the front of text: 1 for
// printable ASCII, the sequence's length for a valid UTF-8 character that is
// not a C1 control, 0 for a byte that must be escaped (C0, DEL, C1, and
// anything that is not well-formed UTF-8).
std::size_t PrintableLength(std::string_view text) {
  const Utf8Character c = DecodeUtf8(text);
  if (c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0)) return 0;
  return c.length;
}

// Hands the escaped text to put, piece by piece.
template <class Put>
void EscapeEach(std::string_view text, Put&& put) {
  static constexpr char kHex[] = "0123456789abcdef";
  while (!text.empty()) {
    if (const std::size_t length = PrintableLength(text)) {
      put(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[0]);
    const char escaped[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    put(std::string_view(escaped, sizeof escaped));
    text.remove_prefix(1);
  }
}

// Collects a line in a fixed buffer and writes it in as few writes as it
// fits in, so that reports from two processes seldom mix.
class LineWriter {
 public:
  void Put(std::string_view piece) {
    while (!piece.empty()) {
      if (used_ == sizeof buffer_) Flush();
      const std::size_t n = std::min(piece.size(), sizeof buffer_ - used_);
      std::memcpy(buffer_ + used_, piece.data(), n);
      used_ += n;
      piece.remove_prefix(n);
    }
  }
  void Flush() {
    WriteAll(STDERR_FILENO, std::string_view(buffer_, used_));
    used_ = 0;
  }

 private:
  char buffer_[512];
  std::size_t used_ = 0;
};

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  EscapeEach(text, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

void Report(std::initializer_list<std::string_view> pieces) {
  LineWriter line;
  line.Put("vemo: ");
  for (std::string_view piece : pieces)
    EscapeEach(piece, [&line](std::string_view escaped) { line.Put(escaped); });
  line.Put("\n");
  line.Flush();
}

}  // namespace vemo
