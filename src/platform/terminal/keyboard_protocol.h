// The kitty keyboard protocol: the question whether the terminal has it, and
// the sequences that switch its first flag (disambiguate escape codes) on and
// off. With the flag on, Escape arrives as a sequence of its own and needs no
// delay to be told from the start of another key. The question is sent with
// the first frame and never waited for: the answers come in among the keys,
// where the key decoder takes them out (a terminal that knows the protocol
// answers the flags query; every terminal answers the device query).
#pragma once

#include <string_view>

namespace vemo {

inline constexpr char kKittyQuery[] = "\x1b[?u\x1b[c";  // flags query, then a device query
inline constexpr char kKittyPush[] = "\x1b[>1u";
inline constexpr char kKittyPop[] = "\x1b[<u";

// Whether a terminal that gave this device answer draws REP where its
// description lists it. mosh answers as a bare VT220 ("62") while its TERM,
// xterm-256color, lists REP, and draws nothing for REP; leaving REP out
// only costs bytes.
inline bool DrawsDescribedRepeat(std::string_view device_attributes) {
  return device_attributes != "62";
}

}  // namespace vemo
