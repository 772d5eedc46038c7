// Meta as Escape: xterm's Meta (Alt) sets a key's eighth bit by default,
// so Alt+Backspace would arrive as a typed character. While this mode
// (1036) is on, Meta sends Escape before the key instead, as most
// terminals do anyway. The terminal's own setting is saved first and put
// back on the way out, so a user who turned the mode on keeps it on.
#pragma once

namespace vemo {

inline constexpr char kMetaSendsEscapeOn[] = "\x1b[?1036s\x1b[?1036h";
inline constexpr char kMetaSendsEscapeOff[] = "\x1b[?1036r";

}  // namespace vemo
