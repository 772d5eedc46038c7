#include "commands/list_rows.h"

#include <string>

#include "platform/core/cell_grid.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/task_store.h"
#include "winlib/cell_primitives.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace vemo {

namespace {
using list_layout::kPointerCol;

bool UnderACommandWindow(const Session& session, int row, int col) {
  for (int n = session.list_window + 1; n <= session.windows.CurrentWindow(); ++n)
    if (session.windows.Covers(n, row, col)) return true;
  return false;
}

// The text from `col` on, cell by cell, skipping the covered cells. The
// primitives leave the cursor and the console colours as they are.
void DrawVisible(Session& session, int row, int col, const std::string& text) {
  CellGrid& grid = session.grid;
  const int attr = ColorAttr(0, 7);
  for (std::size_t i = 0; i < text.size(); ++i, ++col)
    if (!UnderACommandWindow(session, row, col)) QPRINT(grid, row, col, text.substr(i, 1), attr);
}
}  // namespace

void RedrawListRows(Session& session) {
  if (session.list_window == 0) return;  // no main screen yet
  for (int row = list_layout::kFirstRow; row <= list_layout::kLastRow; ++row) {
    DrawVisible(session, row, kPointerCol, row == session.selected_row ? "->" : "  ");
    std::string field = list_field::Shown(session.store.Entry(list_layout::EntryAt(row)));
    field.resize(list_layout::kFieldCells, ' ');
    DrawVisible(session, row, list_layout::kTextCol, field);
  }
}

}  // namespace vemo
