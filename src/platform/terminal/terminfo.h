// Questions to the terminfo database, by terminal name: the key strings an
// entry lists and how many colours it has.
#pragma once

#include <string>

#include "platform/input/key_sequences.h"

namespace vemo {

// The key strings of the named entry (F1 to F5, the cursor keys, Home, End,
// keypad Enter ...), each with its key. Empty when there is no such entry.
KeySequences TerminfoKeysOf(const std::string& term);

// The number of colours of the named entry: 0 when it has none or is unknown.
int TerminfoColoursOf(const std::string& term);

}  // namespace vemo
