#include "platform/input/terminal_keys.h"

#include <string>

namespace vemo {

KeySequences TerminalFamilyKeys(std::string_view term) {
  KeySequences sequences;
  const bool shift_is_f11 =
      term.starts_with("linux") || term.starts_with("rxvt") || term.starts_with("Eterm");
  if (!shift_is_f11) return sequences;
  // ~ plain Shift, ^ Ctrl+Shift, @ Ctrl+Shift+Alt in rxvt.
  for (const char suffix : {'~', '^', '@'}) {
    sequences.emplace_back(std::string("\x1b[23") + suffix, key::kF1);
    sequences.emplace_back(std::string("\x1b[24") + suffix, key::kF2);
  }
  return sequences;
}

}  // namespace vemo
