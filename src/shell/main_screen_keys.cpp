/*
 * Compares the key's text with the undo and redo keys, lets the store make the change, and
 * repaints the one entry whose number the store hands back. A click is looked up afterwards and
 * only moves the pointer.
 */
#include "shell/main_screen_keys.h"

#include <optional>

#include "platform/core/key_event.h"
#include "platform/core/platform.h"
#include "shell/mouse_actions.h"
#include "shell/selection.h"
#include "store/list_field.h"
#include "store/task_store.h"
#include "store/list_layout.h"

namespace vemo {

namespace {
constexpr char kCtrlY = 0x19;
constexpr char kCtrlZ = 0x1A;

bool IsUndoKey(const std::string& key) {
  return key == std::string(1, kCtrlZ) || key == KeyEvent::Extended(scan::kAltBackspace).Text();
}

// The entry's text over the whole field in the list's colours, the pointer
// beside it: the user sees what changed back.
void ShowChangedEntry(Session& session, int entry) {
  Console& console = session.platform.console();
  const std::string text = list_field::Shown(session.store.Entry(entry));
  const int row = list_layout::RowOf(entry);
  console.SetColors(0, 7);
  console.Locate(row, list_layout::kTextCol);
  // The blanks wipe what is left of a longer old text. The subtraction is unsigned, so the shown
  // text must never exceed kFieldCells.
  console.PrintLine(text + std::string(list_layout::kFieldCells - text.size(), ' '));
  SelectRow(session, row);
}
}  // namespace

void ActOnMainScreenKey(Session& session, const std::string& key) {
  std::optional<int> changed;
  if (IsUndoKey(key))
    changed = session.store.UndoChange();
  else if (key == std::string(1, kCtrlY))
    changed = session.store.RedoChange();
  // This tests whether a number came back, not its value; without one the screen stays untouched.
  if (changed) ShowChangedEntry(session, *changed);
  if (const int entry = ClickedEntry(key)) SelectRow(session, list_layout::RowOf(entry));
}

}  // namespace vemo
