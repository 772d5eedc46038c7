// Key sequences that depend on the terminal family that $TERM names.
//
// The decoder knows the common encodings on its own. What it cannot know is
// the one clash between families: on the Linux console and in rxvt, Shift+F1
// and Shift+F2 send what xterm sends for F11 and F12. There they are F1 and
// F2 (F11 and F12 are then out of reach, and the program has no use for
// them). The backend adds the terminfo entry's own key strings on top.
#pragma once

#include <string_view>

#include "platform/input/key_sequences.h"

namespace vemo {

// The key strings of the family that term names, beyond the common forms.
KeySequences TerminalFamilyKeys(std::string_view term);

}  // namespace vemo
