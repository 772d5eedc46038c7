// The keys the main loop acts on when it reads them, besides Escape: undo
// (Ctrl+Z, Alt+Backspace) and redo (Ctrl+Y) of the changes F1 and F4 made,
// and a click on an entry's row, which moves the pointer there. Every other
// keystroke it reads is dropped.
#pragma once

#include <string>

#include "commands/session.h"

namespace vemo {

void ActOnMainScreenKey(Session& session, const std::string& key);

}  // namespace vemo
