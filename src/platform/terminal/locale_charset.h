// The locale's character set, as far as the screen and typed text need it:
// only LC_CTYPE is taken from the environment.
//
// Loading a locale means a search of the file system and a mapping of its
// data, which takes longer than everything else before the first frame.
// A name that says UTF-8 (C.UTF-8, en_US.utf8) almost always loads as a
// UTF-8 locale, so the terminal draws its first frame on the name's word
// and loads the locale right after, before any glyph but the blank is
// encoded.
#pragma once

namespace vemo {

// Whether the name setlocale(LC_CTYPE, "") would take (LC_ALL, else
// LC_CTYPE, else LANG, the first one set and not empty) names UTF-8 as its
// codeset, in any of its spellings: "utf8" once lowered and stripped of
// everything but letters and digits, between the '.' and an '@'.
bool LocaleNameSaysUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Sets LC_CTYPE from the environment; whether its character set is UTF-8.
bool TakeLocaleCharset();

}  // namespace vemo
