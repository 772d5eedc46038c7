// Every key the main screen binds, in one place.
//
// Trapped keys act at the next service point, also while a command runs
// (the traps each command turns off are its own business): F1 to F4 start
// the commands, Up and Down move the pointer, and F5 is trapped with no
// handler, so it never reaches the queue and does nothing.
//
// Keys the main loop reads from the queue: Escape saves and quits, Ctrl+Z
// and Alt+Backspace undo the last change F1 or F4 made, Ctrl+Y redoes it,
// and a click on an entry's row moves the pointer there. Every other
// keystroke it reads is dropped.
#pragma once

#include <functional>

#include "commands/clear_entry.h"
#include "commands/edit_entry.h"
#include "commands/print_list.h"
#include "commands/session.h"
#include "commands/show_help.h"
#include "platform/keys/key_event.h"
#include "platform/keys/key_traps.h"
#include "shell/selection.h"

namespace vemo {

// When the main loop binds a trap's handler: the cursor keys first, then the
// commands, each group after its traps are turned on.
enum class TrapGroup : std::uint8_t { kCursor, kCommand };

struct TrapBinding {
  Trap trap;
  TrapGroup group;
  void (*handler)(Session&);  // nullptr: trapped, and nothing happens
};

inline constexpr TrapBinding kTrapBindings[] = {
    {Trap::kF1, TrapGroup::kCommand, EditEntry}, {Trap::kF2, TrapGroup::kCommand, ShowHelp},
    {Trap::kF3, TrapGroup::kCommand, PrintList}, {Trap::kF4, TrapGroup::kCommand, ClearEntry},
    {Trap::kF5, TrapGroup::kCommand, nullptr},   {Trap::kUp, TrapGroup::kCursor, MoveUp},
    {Trap::kDown, TrapGroup::kCursor, MoveDown},
};

// Binds the handlers of one group's traps to the session.
void BindTraps(KeyTraps& traps, TrapGroup group, Session& session);

// Acts on a key read from the queue at the main screen. Escape calls
// save_for_exit; true when it saved, and the program ends.
bool ActOnReadKey(Session& session, const KeyEvent& key,
                  const std::function<bool()>& save_for_exit);

}  // namespace vemo
