// The parts of key sequences that are parsed rather than listed: CSI
// parameters, the Alt letters of the PC layout and the kitty protocol's
// codes, too many combinations for rows of a table (sequence_table.h holds the
// rows). Pure; the decoder does the framing and timing.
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

}  // namespace vemo::key_sequences
