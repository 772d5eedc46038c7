/*
 * Turns characters from outside into an entry's bytes, one byte each, stopping at the first reason
 * to refuse and putting it in problem.
 */
#include "store/typed_entry.h"

#include <cstdio>

#include "platform/core/cp437.h"
#include "store/list_layout.h"

namespace vemo {
namespace {

std::string CodePoint(char32_t c) {
  // The longest result, U+ with eight hex digits and the closing null, takes 11 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

TypedEntry EntryOfCharacters(std::u32string_view characters) {
  TypedEntry entry;
  if (characters.empty()) {
    entry.problem = "an empty text is no entry";
    return entry;
  }
  if (characters.size() > list_layout::kWholeText) {
    entry.problem = "the text has " + std::to_string(characters.size()) +
                    " characters; an entry holds at most " +
                    std::to_string(list_layout::kWholeText);
    return entry;
  }
  for (const char32_t c : characters) {
    const auto code = UnicodeToCp437(c);
    if (!code || *code < 32) {
      entry.problem = "the character " + CodePoint(c) + " cannot be typed into an entry";
      // The bytes already hold the characters before the refused one, so problem must be looked at
      // first.
      return entry;
    }
    entry.bytes += static_cast<char>(*code);
  }
  return entry;
}

}  // namespace vemo
