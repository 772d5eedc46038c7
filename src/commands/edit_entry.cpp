#include "commands/edit_entry.h"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/key_table.h"
#include "platform/core/console.h"
#include "platform/keys/key_event.h"
#include "platform/keys/key_traps.h"
#include "platform/keys/keyboard.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/task_store.h"

namespace vemo {

namespace {

constexpr int kFieldCol = list_layout::kTextCol;
constexpr std::size_t kFieldCells = list_layout::kFieldCells;
constexpr std::size_t kMaxText = list_layout::kWholeText;
constexpr int kLastTextCol = list_layout::kLastTextCol;

// The working text, the mark and blanks: exactly the field's 59 cells. A
// text longer than the field shows its end, where the editing happens.
void Redraw(Console& console, int row, const std::string& text) {
  console.Locate(row, kFieldCol);
  const std::string_view shown = list_field::LastPart(text);
  console.PrintLine(std::string(shown) + "_" + std::string(kMaxText - shown.size(), ' '));
}

// What a keystroke does in edit mode. Alt+Backspace, which undoes at the
// main screen, erases here as Backspace does; every other extended key
// does nothing.
enum class EditKey : std::uint8_t { kNoneWaiting, kErase, kFinish, kCharacter, kIgnored };

EditKey EditKeyOf(const std::optional<KeyEvent>& keystroke) {
  if (!keystroke) return EditKey::kNoneWaiting;
  if (keystroke == key::kBackspace || keystroke == key::kAltBackspace) return EditKey::kErase;
  if (keystroke == key::kEnter || keystroke == key::kLineFeed) return EditKey::kFinish;
  if (keystroke->is_char()) return EditKey::kCharacter;
  return EditKey::kIgnored;
}

// One keystroke of edit mode, or none waiting. Returns true at Enter, when
// the text is done.
bool TakeKey(Session& session, int row, std::string& text,
             const std::optional<KeyEvent>& keystroke) {
  Console& console = session.console;
  const EditKey what = EditKeyOf(keystroke);
  switch (what) {
    case EditKey::kIgnored: return false;
    case EditKey::kErase:
      if (!text.empty()) text.pop_back();
      Redraw(console, row, text);
      return false;
    case EditKey::kFinish: return true;
    case EditKey::kNoneWaiting:
    case EditKey::kCharacter: break;
  }
  if (text.size() >= kMaxText) {
    console.Locate(row, kLastTextCol);
    if (what == EditKey::kNoneWaiting) session.keys.WaitForInput();
    return false;
  }
  if (what == EditKey::kCharacter) {
    // Escape and Tab are dropped, and so is every other control code, so
    // an entry always reads back from the file as the same single line.
    if (keystroke->code < 32) return false;
    text += static_cast<char>(keystroke->code);
    Redraw(console, row, text);
    return false;
  }
  // No keystroke waiting: the line is drawn unchanged, then the program
  // sleeps until a key comes.
  Redraw(console, row, text);
  session.keys.WaitForInput();
  return false;
}

// The field in edit mode's colours, blank, then the entry's end in it.
void OpenField(Console& console, int row, const std::string& text) {
  console.Locate(row, kFieldCol);
  console.SetColors(7, 1);
  console.PrintLine(std::string(kFieldCells, ' '));
  console.Locate(row, kFieldCol);
  console.PrintLine(list_field::LastPart(text));
}

// The field back in the list's colours, showing the text as the list does.
void CloseField(Console& console, int row, const std::string& text) {
  console.SetColors(0, 7);
  console.Locate(row, kFieldCol);
  const std::string shown = list_field::Shown(text);
  console.PrintLine(shown);
  console.Locate(row, kFieldCol + static_cast<int>(shown.size()));
  console.PrintLine(std::string(kFieldCells - shown.size(), ' '));
}

}  // namespace

void EditEntry(Session& session) {
  SessionKeys& keys = session.keys;
  const int row = session.selected_row;

  for (Trap trap : kTrapsOffInEdit) keys.traps().TurnOff(trap);
  const ClicksMean clicks(session, ClickMeaning::kNothing);  // dropped, as extended keys are
  // An entry longer than 58 characters, from a file written by other means,
  // is edited whole, as a full line: it shows its end, printable keys are
  // refused, Backspace takes its last character and Enter stores it all.
  std::string text = session.store.Entry(session.SelectedEntry());
  OpenField(session.console, row, text);
  while (!TakeKey(session, row, text, keys.keyboard().ReadKey())) {
  }
  CloseField(session.console, row, text);
  session.store.SetEntry(session.SelectedEntry(), std::move(text));
}

}  // namespace vemo
