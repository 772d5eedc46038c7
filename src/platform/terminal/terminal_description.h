// What the terminfo database says about one terminal, read once from its
// compiled entry (compiled_terminfo.h): the strings that set the screen up
// and put it back, the colours, line drawing and the entry's own size; the
// key strings are taken from the entry when they are asked for, after the
// first frame, which needs none of them.
#pragma once

#include <optional>
#include <string>

#include "platform/input/key_sequences.h"
#include "platform/render/frame_encoder.h"
#include "platform/terminal/compiled_terminfo.h"

namespace vemo {

struct TerminalDescription {
  int colours = 0;                  // 0 when the entry names none
  int lines = 0, columns = 0;       // the entry's size, for a terminal that cannot tell
  std::string enter_alternate;      // smcup
  std::string leave_alternate;      // rmcup
  std::string home;                 // home: the cursor to the top-left cell
  std::string hide_cursor;          // civis
  std::string show_cursor;          // cnorm
  std::string reset_attributes;     // sgr0
  std::string enable_line_drawing;  // enacs: some terminals need it before smacs works
  LineDrawingSet line_drawing;      // smacs, rmacs, acsc
  bool ecma_repeat = false;         // rep in the form the frame encoder writes
  bool mouse_key = false;           // the entry lists a mouse report key (kmous)
  bool mouse_string = false;        // ... or a mouse mode string (XM)
};

struct DescriptionRead {
  std::optional<TerminalDescription> description;
  std::optional<CompiledTerminfo> entry;  // what the description was read from
  // Why there is none: the report for the user.
  std::string failure;
};

// Reads the named entry, searched for as terminfo(5) says. A missing entry
// and a system that cannot open the database (no descriptor or memory left)
// are told apart in the failure.
DescriptionRead ReadTerminalDescription(const std::string& term);

// The entry's key strings (F1 to F5, the cursor keys, Home, End, keypad
// Enter ...), each with its key.
KeySequences TerminfoKeys(const CompiledTerminfo& entry);

// The key strings of the named entry, each with its key; empty when there is
// no such entry.
KeySequences TerminfoKeysOf(const std::string& term);

}  // namespace vemo
