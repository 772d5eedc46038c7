#include "shell/selection.h"

#include "platform/platform.h"

namespace vemo {

namespace {
constexpr int kPointerCol = 8;

void MovePointer(Session& session, int step) {
  Console& console = session.platform.console();
  console.Locate(session.selected_row, kPointerCol);
  console.PrintLine("  ");
  session.selected_row += step;
  if (session.selected_row < Session::kFirstRow) session.selected_row = Session::kLastRow;
  if (session.selected_row > Session::kLastRow) session.selected_row = Session::kFirstRow;
  console.Locate(session.selected_row, kPointerCol);
  console.PrintLine("->");
}
}  // namespace

void MoveUp(Session& session) { MovePointer(session, -1); }
void MoveDown(Session& session) { MovePointer(session, +1); }

}  // namespace vemo
