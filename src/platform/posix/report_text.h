// The program's reports on standard error, made safe for the terminal.
//
// Reports carry text from outside the program: file and directory names,
// TERM, printer settings, the system's error messages. Any of it may hold
// bytes a terminal acts on (ESC starts a sequence that can retitle the
// window or write the clipboard, and so does a C1 CSI, 0x9B alone or as
// UTF-8 C2 9B), so every report, the ones on standard output too
// (--check-printer), goes through EscapeForTerminal: C0 controls, DEL, C1
// controls and bytes that are not valid UTF-8 are shown as \xNN, as
// coreutils shows them; printable text, UTF-8 included, is kept as it is.
//
// Report() writes a report line (the usage lines, which end in "Try 'vemo
// --help'.", are the only other writes to standard error, and escape the
// argument they quote through QuotedArgument):
//
//   Report("cannot use this terminal");
//   Report({"VEMO.DAT in ", directory, " is in use by another vemo"});
//
// writes "vemo: ", the pieces escaped, and a line end. It allocates
// nothing, so it also serves when memory has run out or from the
// terminate handler.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vemo {

// The text with every byte that could act on a terminal shown as \xNN.
std::string EscapeForTerminal(std::string_view text);

// Writes "vemo: " and the pieces, escaped, as one line on standard error.
void Report(std::initializer_list<std::string_view> pieces);
inline void Report(std::string_view message) { Report({message}); }

}  // namespace vemo
