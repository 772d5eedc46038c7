// The program's keys, one row each: the key, when the main loop meets it
// (its group), what it does (its action), which commands turn its trap off,
// its cell and label in the main screen's menu and its line in --help. The
// bindings, the menu, the mouse's menu hit test, the commands' traps-off
// lists and the keys part of --help all come from these rows.
//
// The rows name actions, not handlers, so that the table can sit here, below
// both the application (src/shell/key_bindings.cpp gives each action its
// handler) and the command line (src/cli/ prints the help lines), and the
// commands read their traps-off lists from it without reaching up. Which
// trap a key has is the keys library's own (TrapForKey); the table checks
// at compile time that the trapped groups hold exactly the trapped keys.
//
// A new key is one row here and, for a new action, its handler in
// src/shell/key_bindings.cpp, whose switches name every action, so a new
// one does not build until it has its place there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keys/key_event.h"
#include "platform/keys/key_traps.h"

namespace vemo {

// When the main loop takes a key: trapped, and its handler bound after the
// cursor keys' traps are turned on, or after the commands'; or read from
// the keyboard queue at the end of a pass.
enum class KeyGroup : std::uint8_t { kCursorTrap, kCommandTrap, kRead };

enum class KeyAction : std::uint8_t {
  kNothing,  // trapped, and nothing happens
  kEdit,
  kHelp,
  kPrint,
  kClear,
  kMoveUp,
  kMoveDown,
  kSaveAndQuit,
  kUndo,
  kRedo,
  kSelectEntry,  // a click on an entry's row
};

// Which commands turn the key's trap off while their screen is up.
enum class OffDuring : std::uint8_t { kNone = 0, kHelp = 1, kEdit = 2, kEditAndHelp = 3 };

struct MenuCell {
  int col = 0;  // on the menu window's inner row; 0: not in the menu
  std::string_view label;
  constexpr int last_col() const { return col + static_cast<int>(label.size()) - 1; }
};

// keys empty: the key has no line of its own (its line names it). A text
// of several lines continues under the first one's text.
struct HelpLine {
  std::string_view keys;
  std::string_view text;
};

struct KeyRow {
  KeyEvent key;  // a click row stands for every click on an entry's row
  KeyGroup group;
  KeyAction action;
  OffDuring off;
  MenuCell menu;
  HelpLine help;
};

inline constexpr int kMenuRow = 3;

// In the order of the help lines; the traps are turned on, held, bound and
// turned off in ascending trap number whatever the order here. Each row:
// key, group, action, traps off during; menu cell; help line.
// clang-format off
inline constexpr KeyRow kKeyTable[] = {
    {key::kUp, KeyGroup::kCursorTrap, KeyAction::kMoveUp, OffDuring::kEditAndHelp,
     {}, {"Up, Down", "move the pointer over the entries"}},
    {key::kDown, KeyGroup::kCursorTrap, KeyAction::kMoveDown, OffDuring::kEditAndHelp,
     {}, {}},
    {key::kF1, KeyGroup::kCommandTrap, KeyAction::kEdit, OffDuring::kEditAndHelp,
     {9, "<F1> Edit"}, {"F1", "edit the selected entry; Enter stores it"}},
    {key::kF2, KeyGroup::kCommandTrap, KeyAction::kHelp, OffDuring::kEditAndHelp,
     {21, "<F2> Help"}, {"F2", "show the help window"}},
    {key::kF3, KeyGroup::kCommandTrap, KeyAction::kPrint, OffDuring::kEditAndHelp,
     {34, "<F3> Print"}, {"F3", "print the list with the date and time"}},
    {key::kF4, KeyGroup::kCommandTrap, KeyAction::kClear, OffDuring::kEditAndHelp,
     {48, "<F4> Clear"}, {"F4", "clear the selected entry"}},
    {key::kF5, KeyGroup::kCommandTrap, KeyAction::kNothing, OffDuring::kHelp,
     {}, {}},
    {key::kEscape, KeyGroup::kRead, KeyAction::kSaveAndQuit, OffDuring::kNone,
     {62, "<ESC> Quit"}, {"Esc", "save the entries and quit"}},
    {key::kCtrlZ, KeyGroup::kRead, KeyAction::kUndo, OffDuring::kNone,
     {}, {"Ctrl+Z", "undo the last change F1 or F4 made (also Alt+Backspace)"}},
    {key::kAltBackspace, KeyGroup::kRead, KeyAction::kUndo, OffDuring::kNone,
     {}, {}},
    {key::kCtrlY, KeyGroup::kRead, KeyAction::kRedo, OffDuring::kNone,
     {}, {"Ctrl+Y", "redo the change undone last"}},
    {KeyEvent::Click(1), KeyGroup::kRead, KeyAction::kSelectEntry, OffDuring::kNone,
     {}, {"Mouse", "click an entry to select it, a menu item to press its key;\n"
                   "the wheel moves the pointer; Shift+drag selects text"}},
};
// clang-format on

constexpr bool IsTrapped(KeyGroup group) { return group != KeyGroup::kRead; }

static_assert(
    [] {
      for (const KeyRow& row : kKeyTable)
        if (IsTrapped(row.group) != TrapForKey(row.key).has_value()) return false;
      return true;
    }(),
    "a trapped group holds exactly the keys that have a trap");

// The row a key read from the keyboard queue acts by, or nullptr.
constexpr const KeyRow* ReadKeyRow(const KeyEvent& key) {
  for (const KeyRow& row : kKeyTable) {
    if (row.group != KeyGroup::kRead) continue;
    if (row.key.is_click() ? key.is_click() : row.key == key) return &row;
  }
  return nullptr;
}

namespace key_table_detail {
using RowPick = bool (*)(const KeyRow&);
constexpr bool Trapped(const KeyRow& row) { return IsTrapped(row.group); }
constexpr bool CursorTrap(const KeyRow& row) { return row.group == KeyGroup::kCursorTrap; }
constexpr bool CommandTrap(const KeyRow& row) { return row.group == KeyGroup::kCommandTrap; }
constexpr bool OffInEdit(const KeyRow& row) {
  return (static_cast<unsigned>(row.off) & static_cast<unsigned>(OffDuring::kEdit)) != 0;
}
constexpr bool OffInHelp(const KeyRow& row) {
  return (static_cast<unsigned>(row.off) & static_cast<unsigned>(OffDuring::kHelp)) != 0;
}
constexpr std::size_t CountTraps(RowPick pick) {
  std::size_t n = 0;
  for (const KeyRow& row : kKeyTable)
    if (IsTrapped(row.group) && pick(row)) ++n;
  return n;
}
// The picked rows' traps in ascending trap number.
template <RowPick Pick>
constexpr std::array<Trap, CountTraps(Pick)> TrapsOf() {
  std::array<Trap, CountTraps(Pick)> traps{};
  std::size_t n = 0;
  for (int number = 1; number <= KeyTraps::kMaxTrap; ++number)
    for (const KeyRow& row : kKeyTable)
      if (IsTrapped(row.group) && Pick(row) && static_cast<int>(*TrapForKey(row.key)) == number)
        traps[n++] = *TrapForKey(row.key);
  return traps;
}
}  // namespace key_table_detail

// Traps in ascending trap number: every one, each group's, and those that
// edit mode and the help window turn off.
inline constexpr auto kAllTraps = key_table_detail::TrapsOf<key_table_detail::Trapped>();
inline constexpr auto kCursorTraps = key_table_detail::TrapsOf<key_table_detail::CursorTrap>();
inline constexpr auto kCommandTraps = key_table_detail::TrapsOf<key_table_detail::CommandTrap>();
inline constexpr auto kTrapsOffInEdit = key_table_detail::TrapsOf<key_table_detail::OffInEdit>();
inline constexpr auto kTrapsOffInHelp = key_table_detail::TrapsOf<key_table_detail::OffInHelp>();

}  // namespace vemo
