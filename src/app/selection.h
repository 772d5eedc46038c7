// The pointer "->" in columns 8 and 9 of the selected row, moved by cursor
// up and down with wrap-around at both ends.
#pragma once

#include "commands/session.h"

namespace vemo {

void MoveUp(Session& session);
void MoveDown(Session& session);
// Puts the pointer on the given row, 8 to 20, drawn as MoveUp and MoveDown
// draw it.
void SelectRow(Session& session, int row);

}  // namespace vemo
