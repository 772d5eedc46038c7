// What a mouse event at a screen cell means: the key it acts as.
//
// Presses of the first button and the wheel count; releases, drags,
// motion and the other buttons are dropped, and so are the modifiers, as
// for keys. At the main screen a click on a menu item is that item's key
// (through its trap, as a key press), a click on an entry's row inside the
// list window is a click key the main loop reads and moves the pointer by,
// and the wheel is cursor up and down. At the title screen and in the help
// window a click is a key that only ends the wait; the wheel does nothing
// there. In edit mode nothing counts.
#pragma once

#include <optional>

#include "commands/session.h"
#include "platform/keys/key_event.h"

namespace vemo {

std::optional<KeyEvent> KeyForClick(ClickMeaning meaning, const MouseReport& report);

// The entry whose row a click key from KeyForClick names, or 0 for any
// other key.
int ClickedEntry(const KeyEvent& key);

}  // namespace vemo
