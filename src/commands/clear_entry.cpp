#include "commands/clear_entry.h"

#include <string>

#include "platform/core/console.h"
#include "store/list_layout.h"
#include "store/task_store.h"

namespace vemo {

void ClearEntry(Session& session) {
  // In the console colours in force: the list's, or a command's it runs in.
  Console& console = session.console;
  console.Locate(session.selected_row, list_layout::kTextCol);
  console.PrintLine(std::string(list_layout::kFieldCells, ' '));
  session.store.SetEntry(session.SelectedEntry(), std::string());
}

}  // namespace vemo
