#include "shell/mouse_actions.h"

#include "store/list_layout.h"

namespace vemo {

namespace {

constexpr int kMenuRow = 3;

struct MenuItem {
  int first_col;
  int last_col;
  KeyEvent key;
};
// The key names on the menu's row, at their columns.
const MenuItem kMenu[] = {
    {9, 17, key::kF1},  {21, 29, key::kF2},     {34, 43, key::kF3},
    {48, 57, key::kF4}, {62, 71, key::kEscape},
};

std::optional<KeyEvent> MainScreenClick(int row, int col) {
  if (row == kMenuRow) {
    for (const MenuItem& item : kMenu)
      if (col >= item.first_col && col <= item.last_col) return item.key;
    return std::nullopt;
  }
  using namespace list_layout;
  if (row >= kFirstRow && row <= kLastRow && col > kLeftFrameCol && col < kRightFrameCol)
    return KeyEvent::Extended(static_cast<std::uint8_t>(scan::kClickEntry1 + EntryAt(row) - 1));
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
  if (!key.extended()) return 0;
  const int entry = key.code - scan::kClickEntry1 + 1;
  return entry >= 1 && entry <= list_layout::EntryAt(list_layout::kLastRow) ? entry : 0;
}

}  // namespace vemo
