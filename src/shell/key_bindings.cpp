#include "shell/key_bindings.h"

#include <optional>

#include "platform/core/platform.h"
#include "platform/keys/key_event.h"
#include "shell/mouse_actions.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/task_store.h"

namespace vemo {

namespace {

// What a key read from the queue at the main screen does.
enum class ReadKeyAction : std::uint8_t { kNone, kSaveAndQuit, kUndo, kRedo, kSelectEntry };

struct ReadKeyBinding {
  KeyEvent key;
  ReadKeyAction action;
};
const ReadKeyBinding kReadKeyBindings[] = {
    {key::kEscape, ReadKeyAction::kSaveAndQuit},
    {key::kCtrlZ, ReadKeyAction::kUndo},
    {key::kAltBackspace, ReadKeyAction::kUndo},
    {key::kCtrlY, ReadKeyAction::kRedo},
};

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

ReadKeyAction ActionOfReadKey(const KeyEvent& key) {
  for (const ReadKeyBinding& binding : kReadKeyBindings)
    if (key == binding.key) return binding.action;
  if (ClickedEntry(key) != 0) return ReadKeyAction::kSelectEntry;
  return ReadKeyAction::kNone;
}

}  // namespace

void BindTraps(KeyTraps& traps, TrapGroup group, Session& session) {
  for (const TrapBinding& binding : kTrapBindings)
    if (binding.group == group && binding.handler)
      traps.Bind(binding.trap, [&session, handler = binding.handler] { handler(session); });
}

bool ActOnReadKey(Session& session, const KeyEvent& key,
                  const std::function<bool()>& save_for_exit) {
  std::optional<int> changed;
  switch (ActionOfReadKey(key)) {
    case ReadKeyAction::kNone: break;
    case ReadKeyAction::kSaveAndQuit: return save_for_exit();
    case ReadKeyAction::kUndo: changed = session.store.UndoChange(); break;
    case ReadKeyAction::kRedo: changed = session.store.RedoChange(); break;
    case ReadKeyAction::kSelectEntry:
      SelectRow(session, list_layout::RowOf(ClickedEntry(key)));
      break;
  }
  if (changed) ShowChangedEntry(session, *changed);
  return false;
}

}  // namespace vemo
