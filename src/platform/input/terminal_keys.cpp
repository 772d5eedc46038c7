#include "platform/input/terminal_keys.h"

#include <string>

namespace vemo {

void RegisterTerminalFamilyKeys(KeyDecoder& decoder, std::string_view term) {
  const bool shift_is_f11 =
      term.starts_with("linux") || term.starts_with("rxvt") || term.starts_with("Eterm");
  if (!shift_is_f11) return;
  // ~ plain Shift, ^ Ctrl+Shift, @ Ctrl+Shift+Alt in rxvt.
  for (const char suffix : {'~', '^', '@'}) {
    decoder.AddSequence(std::string("\x1b[23") + suffix, KeyEvent::Extended(scan::kF1));
    decoder.AddSequence(std::string("\x1b[24") + suffix, KeyEvent::Extended(scan::kF2));
  }
}

}  // namespace vemo
