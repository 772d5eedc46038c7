#include "commands/edit_entry.h"

#include <string>

#include "platform/core/platform.h"
#include "platform/keys/key_event.h"
#include "store/list_field.h"
#include "store/list_layout.h"
#include "store/task_store.h"

namespace vemo {

namespace {

constexpr int kFieldCol = list_layout::kTextCol;
constexpr std::size_t kFieldCells = list_layout::kFieldCells;
constexpr std::size_t kMaxText = list_layout::kWholeText;
constexpr int kLastTextCol = list_layout::kLastTextCol;

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
// Keypad Enter in some terminals (tmux, alacritty), and Ctrl+J.
constexpr char kLineFeed = 10;
constexpr char kEscape = 27;

// The traps edit mode turns off; F5 is left alone.
constexpr Trap kTrapsOff[] = {Trap::kF1, Trap::kF2, Trap::kF3, Trap::kF4, Trap::kUp, Trap::kDown};

// The working text, the mark and blanks: exactly the field's 59 cells. A
// text longer than the field shows its end, where the editing happens.
void Redraw(Console& console, int row, const std::string& text) {
  console.Locate(row, kFieldCol);
  const std::string_view shown = list_field::LastPart(text);
  console.PrintLine(std::string(shown) + "_" + std::string(kMaxText - shown.size(), ' '));
}

// One keystroke of edit mode, or none waiting (an empty key). Returns true
// at Enter, when the text is done.
bool TakeKey(Platform& platform, int row, std::string& text, std::string key) {
  Console& console = platform.console();
  // Alt+Backspace, which undoes at the main screen, erases here as
  // Backspace does.
  if (key == KeyEvent::Extended(scan::kAltBackspace).Text()) key = std::string(1, kBackspace);
  if (key.size() == 2) return false;  // an extended key
  if (key.size() == 1 && key[0] == kBackspace) {
    if (!text.empty()) text.pop_back();
    Redraw(console, row, text);
    return false;
  }
  if (key.size() == 1 && (key[0] == kEnter || key[0] == kLineFeed)) return true;
  if (text.size() >= kMaxText) {
    console.Locate(row, kLastTextCol);
    if (key.empty()) platform.WaitForInput();
    return false;
  }
  if (key.size() == 1) {
    const auto code = static_cast<unsigned char>(key[0]);
    // Escape and Tab are dropped, and so is every other control code, so
    // an entry always reads back from the file as the same single line.
    if (code < 32 || key[0] == kEscape || key[0] == kTab) return false;
    text += key;
    Redraw(console, row, text);
    return false;
  }
  // No keystroke waiting: the line is drawn unchanged, then the program
  // sleeps until a key comes.
  Redraw(console, row, text);
  platform.WaitForInput();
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
  Platform& platform = session.platform;
  const int row = session.selected_row;

  for (Trap trap : kTrapsOff) platform.traps().TurnOff(trap);
  const ClicksMean clicks(session, ClickMeaning::kNothing);  // dropped, as extended keys are
  // An entry longer than 58 characters, from a file written by other means,
  // is edited whole, as a full line: it shows its end, printable keys are
  // refused, Backspace takes its last character and Enter stores it all.
  std::string text = session.store.Entry(session.SelectedEntry());
  OpenField(platform.console(), row, text);
  while (!TakeKey(platform, row, text, platform.keyboard().ReadKey())) {
  }
  CloseField(platform.console(), row, text);
  session.store.SetEntry(session.SelectedEntry(), std::move(text));
}

}  // namespace vemo
