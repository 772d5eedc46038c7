/*
 * Moves the arrow beside the list and keeps selected_row in step with it; every move ends in
 * SelectRow.
 */
#include "shell/selection.h"

#include "platform/core/platform.h"
#include "store/list_layout.h"

namespace vemo {

namespace {
using list_layout::kPointerCol;

void MovePointer(Session& session, int step) {
  int row = session.selected_row + step;
  // Wraps round: up from the first row lands on the last, and down from the last on the first.
  if (row < list_layout::kFirstRow) row = list_layout::kLastRow;
  if (row > list_layout::kLastRow) row = list_layout::kFirstRow;
  SelectRow(session, row);
}
}  // namespace

void MoveUp(Session& session) { MovePointer(session, -1); }
void MoveDown(Session& session) { MovePointer(session, +1); }

void SelectRow(Session& session, int row) {
  Console& console = session.console;
  // The old arrow is erased before selected_row changes, since its place is known only from there.
  console.Locate(session.selected_row, kPointerCol);
  console.PrintLine("  ");
  session.selected_row = row;
  console.Locate(session.selected_row, kPointerCol);
  console.PrintLine("->");
}

}  // namespace vemo
