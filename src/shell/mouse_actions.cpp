/*
 * Turns a mouse report into a key event, or into nothing, according to what a click means at the
 * moment. A click on a list row carries its entry number as the event's code, and ClickedEntry
 * reads it back from there.
 */
#include "shell/mouse_actions.h"

#include "commands/key_table.h"
#include "store/list_layout.h"

namespace vemo {

namespace {

std::optional<KeyEvent> MainScreenClick(int row, int col) {
  // A menu item is its key over every cell of its label.
  if (row == kMenuRow) {
    // Table rows with menu column 0 have no label on screen and must not match.
    for (const KeyRow& item : kKeyTable)
      if (item.menu.col != 0 && col >= item.menu.col && col <= item.menu.last_col())
        return item.key;
    return std::nullopt;
  }
  using namespace list_layout;
  // Both column comparisons are strict, so a click on the list's frame selects nothing.
  if (row >= kFirstRow && row <= kLastRow && col > kLeftFrameCol && col < kRightFrameCol)
    return KeyEvent::Click(static_cast<std::uint8_t>(EntryAt(row)));
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> KeyForClick(ClickMeaning meaning, const MouseReport& report) {
  using Action = MouseReport::Action;
  const bool click = report.action == Action::kPress && report.button == 1;
  switch (meaning) {
    case ClickMeaning::kNothing: return std::nullopt;
    case ClickMeaning::kAnyKey:
      if (click) return key::kClickAnyKey;
      return std::nullopt;
    case ClickMeaning::kMainScreen:
      if (report.action == Action::kWheelUp) return key::kUp;
      if (report.action == Action::kWheelDown) return key::kDown;
      if (click) return MainScreenClick(report.row, report.col);
      return std::nullopt;
  }
  return std::nullopt;
}

int ClickedEntry(const KeyEvent& key) {
  if (!key.is_click()) return 0;
  const int entry = key.code;
  // A code beyond the last row's entry names no row and gives 0.
  return entry <= list_layout::EntryAt(list_layout::kLastRow) ? entry : 0;
}

}  // namespace vemo
