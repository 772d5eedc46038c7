// F4: empties the selected entry at once, on screen and in the task store.
// The data file is written only when the program ends.
#pragma once

#include "commands/session.h"

namespace vemo {

void ClearEntry(Session& session);

}  // namespace vemo
