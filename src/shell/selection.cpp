#include "shell/selection.h"

#include "platform/core/platform.h"

namespace vemo {

namespace {
constexpr int kPointerCol = 8;

void MovePointer(Session& session, int step) {
  int row = session.selected_row + step;
  if (row < Session::kFirstRow) row = Session::kLastRow;
  if (row > Session::kLastRow) row = Session::kFirstRow;
  SelectRow(session, row);
}
}  // namespace

void MoveUp(Session& session) { MovePointer(session, -1); }
void MoveDown(Session& session) { MovePointer(session, +1); }

void SelectRow(Session& session, int row) {
  Console& console = session.platform.console();
  console.Locate(session.selected_row, kPointerCol);
  console.PrintLine("  ");
  session.selected_row = row;
  console.Locate(session.selected_row, kPointerCol);
  console.PrintLine("->");
}

}  // namespace vemo
