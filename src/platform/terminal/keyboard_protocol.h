// The kitty keyboard protocol: asking whether the terminal has it, and the
// sequences that switch its first flag (disambiguate escape codes) on and
// off. With the flag on, Escape arrives as a sequence of its own and needs no
// delay to be told from the start of another key.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vemo {

inline constexpr char kKittyQuery[] = "\x1b[?u\x1b[c";  // flags query, then a device query
inline constexpr char kKittyPush[] = "\x1b[>1u";
inline constexpr char kKittyPop[] = "\x1b[<u";

struct KeyboardProtocolAnswer {
  bool kitty = false;             // the terminal answered the flags query
  bool complete = false;          // the device attributes answer has arrived
  std::string device_attributes;  // its parameters: "62;22" of ESC [ ? 62 ; 22 c
  std::string other_input;        // everything else: keys typed meanwhile
};

// Takes the two answers out of the bytes read so far. Every terminal answers
// the device query; one that knows the protocol answers the flags query
// first.
KeyboardProtocolAnswer SplitAnswers(std::string_view bytes);

// Whether a terminal that gave this device answer draws REP where its
// description lists it. mosh answers as a bare VT220 ("62") while its TERM,
// xterm-256color, lists REP, and draws nothing for REP; leaving REP out
// only costs bytes.
bool DrawsDescribedRepeat(std::string_view device_attributes);

// Sends the query and reads the answers, for at most wait_ms when the
// terminal stays silent.
KeyboardProtocolAnswer AskKeyboardProtocol(int input_fd,
                                           const std::function<void(std::string_view)>& write,
                                           int wait_ms = 200);

}  // namespace vemo
