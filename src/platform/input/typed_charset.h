// The character set in which the terminal sends typed text: the locale's.
//
// UTF-8 is the common case and the decoder reads it itself. In the plain C
// (POSIX) locale xterm sends the characters of 0xA0 to 0xFF as single
// Latin-1 bytes, so they are taken as Latin-1, while kitty and alacritty
// send UTF-8 there too: a whole UTF-8 character that came in one read is
// read as UTF-8. Any other charset (ISO 8859-x,
// KOI8-R, a Windows code page, or a multibyte one such as GB18030) is read
// through iconv.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace vemo {

class TypedCharset {
 public:
  TypedCharset() = default;  // UTF-8

  // The charset of a locale, by its codeset name (nl_langinfo(CODESET)).
  // A name iconv does not know is taken as Latin-1: every byte a character.
  static TypedCharset ForCodeset(std::string_view codeset);

  bool utf8() const { return kind_ == Kind::kUtf8; }

  // Reads the character at the front of bytes, whose first byte is 0x80 or
  // more. Returns the number of bytes it takes (0: the character needs
  // bytes that have not arrived) and sets character, unless the bytes are
  // no character of the set, which are then dropped.
  std::size_t Take(std::string_view bytes, std::optional<char32_t>& character) const;

 private:
  enum class Kind { kUtf8, kLatin1, kPlainLocale, kIconv };
  Kind kind_ = Kind::kUtf8;
  std::shared_ptr<void> converter_;  // the iconv descriptor, closed with the last copy
};

}  // namespace vemo
