/*
 * Tells whether the locale uses UTF-8, in two ways: LocaleNameSaysUtf8 judges by the variables'
 * text alone, without loading a locale, while TakeLocaleCharset loads it and asks the C library.
 */
#include "platform/terminal/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string_view>

namespace vemo {
namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// ASCII only: the locale's own classification is what is not loaded yet.
char Lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool LetterOrDigit(char c) {
  const char lower = Lowered(c);
  return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool LocaleNameSaysUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  // The first variable that is set and not empty decides alone, even if its name has no codeset.
  const char* name = Set(lc_all) ? lc_all : Set(lc_ctype) ? lc_ctype : Set(lang) ? lang : "";
  std::string_view codeset(name);
  const std::size_t dot = codeset.find('.');
  if (dot == std::string_view::npos) return false;
  codeset = codeset.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  constexpr std::string_view kUtf8 = "utf8";
  std::size_t matched = 0;
  for (const char c : codeset) {
    // Punctuation is skipped, so "UTF-8" and "utf8" both match, while "utf16" fails at the 1.
    if (!LetterOrDigit(c)) continue;
    if (matched == kUtf8.size() || Lowered(c) != kUtf8[matched]) return false;
    ++matched;
  }
  return matched == kUtf8.size();
}

bool TakeLocaleCharset() {
  // Must come first, as nl_langinfo reports on the locale in force.
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace vemo
