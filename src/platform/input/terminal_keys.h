// Key sequences that depend on the terminal family that $TERM names: the
// rows of sequence_table.h marked with that family (the one clash between
// families, Shift+F1 and Shift+F2 sending F11's and F12's codes on the Linux
// console and in rxvt). The backend adds the terminfo entry's own key
// strings after them, so those count over a family row.
#pragma once

#include <string_view>

#include "platform/input/key_sequences.h"

namespace vemo {

// The key strings of the family that term names, beyond the common forms.
KeySequences TerminalFamilyKeys(std::string_view term);

}  // namespace vemo
