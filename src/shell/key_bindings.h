// What each key of the key table (commands/key_table.h) does at the main
// screen: the handler of each action, bound to the traps group by group, and
// the acting on the keys the main loop reads from the queue.
//
// Trapped keys act at the next service point, also while a command runs
// (the traps each command turns off come from the table too): F1 to F4
// start the commands, Up and Down move the pointer, and F5 is trapped with
// no handler, so it never reaches the queue and does nothing. Keys read
// from the queue: Escape saves and quits, Ctrl+Z and Alt+Backspace undo the
// last change F1 or F4 made, Ctrl+Y redoes it, and a click on an entry's row
// moves the pointer there. Every other keystroke read is dropped.
#pragma once

#include <functional>

#include "commands/key_table.h"
#include "commands/session.h"
#include "platform/keys/key_event.h"
#include "platform/keys/key_traps.h"

namespace vemo {

// Binds the handlers of one trapped group's traps to the session.
void BindTraps(KeyTraps& traps, KeyGroup group, Session& session);

// Acts on a key read from the queue at the main screen. Escape calls
// save_for_exit; true when it saved, and the program ends.
bool ActOnReadKey(Session& session, const KeyEvent& key,
                  const std::function<bool()>& save_for_exit);

}  // namespace vemo
