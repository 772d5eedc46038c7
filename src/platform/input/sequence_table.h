// The fixed key sequences as data: each row is the bytes a key sends, the
// key, and the terminal family that sends it. A new terminal's keys go here
// (a family row) or come from its terminfo entry; key_lookup.h merges both.
//
// Rows are the unmodified forms only. What a table cannot list is parsed by
// the decoder (key_decoder.cpp) and then looked up here in its plain form:
// the modifier parameters (CSI 1;m A, CSI n;m ~, SS3 m A), rxvt's n ^, n $
// and n @ finals, the kitty protocol's CSI code;mods u (a code space of the
// whole of Unicode), Alt as an ESC prefix (any printable byte), SGR and
// legacy mouse reports (any cell), the paste markers (they change state) and
// the terminal's answers to queries.
#pragma once

#include <span>
#include <string_view>

#include "platform/keys/key_event.h"

namespace vemo {

enum class KeyFamily : unsigned char {
  kEvery,         // what every terminal means by these bytes
  kShiftF1IsF11,  // the Linux console and rxvt: Shift+F1 sends F11's code
};

struct KeyRow {
  std::string_view bytes;
  KeyEvent key;
  KeyFamily family;
};

// Every row, of every family.
std::span<const KeyRow> KeyRows();

// The family that $TERM names.
KeyFamily FamilyOf(std::string_view term);

}  // namespace vemo
