// The title screen, which waits for a key without taking it, and the main
// screen: the menu window and the numbered list window with the pointer.
#pragma once

#include "commands/session.h"

namespace vemo {

void ShowTitleScreen(Session& session);
void BuildMainScreen(Session& session);

}  // namespace vemo
