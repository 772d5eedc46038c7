// The key sequences terminals send: which key a final byte, a CSI number,
// an Alt letter, a kitty protocol code or an application-keypad byte stands
// for, each a lookup over its codes. Pure; the decoder does the framing and
// timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys/key_event.h"

namespace vemo {

// Key strings one terminal sends beyond the common forms, each with its key:
// what a terminal reports of itself for the decoder to learn.
using KeySequences = std::vector<std::pair<std::string, KeyEvent>>;

}  // namespace vemo

namespace vemo::key_sequences {

// The key of a cursor or function key final byte, as in CSI 1;m A or SS3 P.
std::optional<KeyEvent> FinalKey(char final_byte);
// The key of a CSI n ~ sequence (and rxvt's n ^, n $, n @ with modifiers).
std::optional<KeyEvent> TildeKey(int n);
// The PC scan code of Alt plus a letter or digit, or 0.
std::uint8_t AltScan(char c);

struct CsiParams {
  int first = -1;               // first parameter, -1 when absent
  int second = -1;              // modifier parameter, -1 when absent
  bool private_marker = false;  // '?', '<', '>' or '=' introduced it
};
CsiParams ParseParams(std::string_view params);

// The kitty keyboard protocol's CSI code;mods u for a key that is not plain
// text.
std::optional<KeyEvent> KittyKey(int code, int mods);
// SS3 final bytes: the application keypad and the cursor and function keys.
std::optional<KeyEvent> KeypadKey(char c);

}  // namespace vemo::key_sequences
