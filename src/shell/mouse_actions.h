// What a mouse event at a screen cell means: the key or click it acts as.
//
// Presses of the first button and the wheel count; releases, drags,
// motion and the other buttons are dropped, and so are the modifiers, as
// for keys. At the main screen a click on a menu item is that item's key
// (through its trap, as a key press), a click on an entry's row inside the
// list window is a click on that entry, which the main loop reads and moves
// the pointer by, and the wheel is cursor up and down. At the title screen
// and in the help window a click only ends the wait (key::kClickAnyKey);
// the wheel does nothing there. In edit mode nothing counts. The menu's
// items and their cells come from the key table.
#pragma once

#include <optional>

#include "commands/session.h"
#include "platform/keys/key_event.h"

namespace vemo {

std::optional<KeyEvent> KeyForClick(ClickMeaning meaning, const MouseReport& report);

// The entry whose row a click from KeyForClick landed on, or 0 for a click
// that counts as any key and for every key.
int ClickedEntry(const KeyEvent& key);

}  // namespace vemo
