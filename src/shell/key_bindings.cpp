#include "shell/key_bindings.h"

#include <optional>

#include "commands/clear_entry.h"
#include "commands/edit_entry.h"
#include "commands/print_list.h"
#include "commands/show_help.h"
#include "platform/core/platform.h"
#include "shell/mouse_actions.h"
#include "shell/selection.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/task_store.h"

namespace vemo {

namespace {

using TrapHandler = void (*)(Session&);

// The handler of each trapped action; nullptr for kNothing (trapped, and
// nothing happens) and for the actions of keys read from the queue.
TrapHandler HandlerOf(KeyAction action) {
  switch (action) {
    case KeyAction::kEdit: return EditEntry;
    case KeyAction::kHelp: return ShowHelp;
    case KeyAction::kPrint: return PrintList;
    case KeyAction::kClear: return ClearEntry;
    case KeyAction::kMoveUp: return MoveUp;
    case KeyAction::kMoveDown: return MoveDown;
    case KeyAction::kNothing:
    case KeyAction::kSaveAndQuit:
    case KeyAction::kUndo:
    case KeyAction::kRedo:
    case KeyAction::kSelectEntry: break;
  }
  return nullptr;
}

// The entry's text over the whole field in the list's colours, the pointer
// beside it: the user sees what changed back.
void ShowChangedEntry(Session& session, int entry) {
  Console& console = session.console;
  const std::string text = list_field::Shown(session.store.Entry(entry));
  const int row = list_layout::RowOf(entry);
  console.SetColors(0, 7);
  console.Locate(row, list_layout::kTextCol);
  console.PrintLine(text + std::string(list_layout::kFieldCells - text.size(), ' '));
  SelectRow(session, row);
}

}  // namespace

void BindTraps(KeyTraps& traps, KeyGroup group, Session& session) {
  for (const KeyRow& row : kKeyTable)
    if (row.group == group)
      if (const TrapHandler handler = HandlerOf(row.action))
        traps.Bind(*TrapForKey(row.key), [&session, handler] { handler(session); });
}

bool ActOnReadKey(Session& session, const KeyEvent& key,
                  const std::function<bool()>& save_for_exit) {
  const KeyRow* row = ReadKeyRow(key);
  std::optional<int> changed;
  // Keys with no row, and read keys that have a trap's action, are dropped.
  switch (row != nullptr ? row->action : KeyAction::kNothing) {
    case KeyAction::kSaveAndQuit: return save_for_exit();
    case KeyAction::kUndo: changed = session.store.UndoChange(); break;
    case KeyAction::kRedo: changed = session.store.RedoChange(); break;
    case KeyAction::kSelectEntry:
      // A click that counted as any key at the title screen selects nothing.
      if (const int entry = ClickedEntry(key)) SelectRow(session, list_layout::RowOf(entry));
      break;
    case KeyAction::kNothing:
    case KeyAction::kEdit:
    case KeyAction::kHelp:
    case KeyAction::kPrint:
    case KeyAction::kClear:
    case KeyAction::kMoveUp:
    case KeyAction::kMoveDown: break;
  }
  if (changed) ShowChangedEntry(session, *changed);
  return false;
}

}  // namespace vemo
