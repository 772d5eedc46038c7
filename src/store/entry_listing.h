// The entries as text for scripts and status bars (vemo --list): one line
// each, "N: text", the number right-aligned in two places as on the screen,
// the text in the character set of the user's locale.
//
// The entries are the ones the program would show from the same file, by
// the same load rules (empty lines move up). Every CP437 code, the control
// codes among them, comes out as the glyph the screen shows for it; a glyph
// the locale's character set lacks comes out as '?', so the output never
// holds a control character.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/task_store.h"

namespace vemo {

using EntryArray = std::array<std::string, TaskStore::kEntries>;

EntryArray EntriesOfFile(std::string_view file_bytes);

// With all false the empty entries are left out; an empty entry that is
// listed is its number and colon alone.
std::string EntryListing(const EntryArray& entries, bool all);

// One glyph in the current locale's character set (LC_CTYPE), or "?".
std::string GlyphInLocale(char32_t glyph);

}  // namespace vemo
