#include "platform/input/typed_charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/core/utf8.h"

namespace vemo {

namespace {

// "UTF-8", "utf8", "ANSI_X3.4-1968": upper case, without - and _.
std::string Normalised(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

bool IsAsciiName(const std::string& name) {
  return name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII" || name.empty();
}

// The longest character of any charset iconv reads, in bytes.
constexpr std::size_t kLongestCharacter = 8;

// The length of a whole, well-formed UTF-8 character of two to four bytes at
// the front of bytes, with the character; 0 when there is none.
std::size_t WholeUtf8(std::string_view bytes, std::optional<char32_t>& character) {
  const Utf8Character c = DecodeUtf8(bytes);
  if (c.length < 2) return 0;
  character = c.code;
  return c.length;
}

}  // namespace

TypedCharset TypedCharset::ForCodeset(std::string_view codeset) {
  TypedCharset charset;
  const std::string name = Normalised(codeset);
  if (name == "UTF8") return charset;
  charset.kind_ = Kind::kLatin1;
  if (name == "ISO88591" || name == "LATIN1") return charset;
  if (IsAsciiName(name)) {
    charset.kind_ = Kind::kPlainLocale;
    return charset;
  }
  const iconv_t cd = iconv_open("UTF-32LE", std::string(codeset).c_str());
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open fails
  if (cd == reinterpret_cast<iconv_t>(-1)) return charset;
  charset.kind_ = Kind::kIconv;
  charset.converter_ = std::shared_ptr<void>(cd, [](void* d) { iconv_close(d); });
  return charset;
}

std::size_t TypedCharset::Take(std::string_view bytes, std::optional<char32_t>& character) const {
  character.reset();
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // A terminal that sends UTF-8 whatever the locale (kitty, alacritty) sends
  // each character whole in one write; a lone byte is xterm's Latin-1.
  if (kind_ == Kind::kPlainLocale) {
    if (const std::size_t length = WholeUtf8(bytes, character)) return length;
  }
  if (kind_ == Kind::kLatin1 || kind_ == Kind::kPlainLocale) {
    if (lead >= 0xA0) character = lead;  // 0x80 to 0x9F are controls
    return 1;
  }
  // One character at a time: the output has room for exactly one.
  char in[kLongestCharacter];
  const std::size_t length = std::min(bytes.size(), sizeof in);
  std::copy_n(bytes.data(), length, in);
  char* in_at = in;
  std::size_t in_left = length;
  unsigned char out[4];
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  const auto cd = static_cast<iconv_t>(converter_.get());
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // from the initial state
  const std::size_t result = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  if (out_left == 0) {
    character = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    return length - in_left;
  }
  if (result == static_cast<std::size_t>(-1) && errno == EINVAL && length < sizeof in) return 0;
  return 1;  // no character of the set: the byte is dropped
}

}  // namespace vemo
