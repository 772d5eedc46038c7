// The list window's inner rows drawn again as they are now: the pointer
// column and every entry's text field, in the list's colours.
//
// A window that goes away puts back the cells it covered as they were when
// it opened. F1 and F4 can run during the pause of the printer error and
// save-failure windows and change rows beneath them, so the commands that
// remove those windows draw the rows again. Cells that a window still open
// above the list covers are left to that window: when it goes, its own
// remover draws them.
#pragma once

#include "commands/session.h"

namespace vemo {

void RedrawListRows(Session& session);

}  // namespace vemo
