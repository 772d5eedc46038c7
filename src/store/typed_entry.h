// Whether a text given from outside (vemo --add) is one that edit mode
// could have typed: one to 58 characters, each a printable character of the
// PC character set. The control codes' glyphs (the smiley, the note) are
// shown but never typed, so they are refused too: an entry always reads
// back from the file as the same single line.
#pragma once

#include <string>
#include <string_view>

namespace vemo {

struct TypedEntry {
  std::string bytes;    // the entry in CP437, when problem is empty
  std::string problem;  // why the text cannot be an entry, in plain words
};

TypedEntry EntryOfCharacters(std::u32string_view characters);

}  // namespace vemo
