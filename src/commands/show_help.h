// F2: the help window, until a key is pressed. The key that closes it is
// left waiting, so Escape closes help and then quits.
#pragma once

#include "commands/session.h"

namespace vemo {

void ShowHelp(Session& session);

}  // namespace vemo
