// The trap lists the key table gives the main loop and the commands: which
// traps each turns on, binds or turns off, in ascending trap number.
#include "commands/key_table.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace vemo {
namespace {

std::vector<int> Numbers(std::span<const Trap> traps) {
  std::vector<int> numbers;
  for (Trap trap : traps) numbers.push_back(static_cast<int>(trap));
  return numbers;
}

TEST(KeyTable, TrapListsHoldTheirTrapsInAscendingNumber) {
  const struct {
    const char* name;
    std::span<const Trap> traps;
    std::vector<int> numbers;
  } cases[] = {
      {"the cursor keys, armed first in each pass", kCursorTraps, {11, 14}},
      {"the commands, armed after the colours are set", kCommandTraps, {1, 2, 3, 4, 5}},
      {"edit mode leaves F5 on", kTrapsOffInEdit, {1, 2, 3, 4, 11, 14}},
      {"the help window turns every trap off", kTrapsOffInHelp, {1, 2, 3, 4, 5, 11, 14}},
      {"every trap, shut off before the last save", kAllTraps, {1, 2, 3, 4, 5, 11, 14}},
  };
  for (const auto& c : cases) EXPECT_EQ(Numbers(c.traps), c.numbers) << c.name;
}

// A key read from the queue finds its row by the key itself; a click finds
// the click row whatever entry it names.
TEST(KeyTable, ReadKeysFindTheirRow) {
  const struct {
    KeyEvent key;
    std::optional<KeyAction> action;
  } cases[] = {
      {key::kEscape, KeyAction::kSaveAndQuit},
      {key::kCtrlZ, KeyAction::kUndo},
      {key::kAltBackspace, KeyAction::kUndo},
      {key::kCtrlY, KeyAction::kRedo},
      {KeyEvent::Click(7), KeyAction::kSelectEntry},
      {key::kClickAnyKey, KeyAction::kSelectEntry},
      {key::kF1, std::nullopt},
      {KeyEvent::Char('z'), std::nullopt},
      {KeyEvent::Extended(0x1A), std::nullopt},
  };
  for (const auto& c : cases) {
    const KeyRow* row = ReadKeyRow(c.key);
    EXPECT_EQ(row ? std::optional(row->action) : std::nullopt, c.action)
        << static_cast<int>(c.key.kind) << "/" << static_cast<int>(c.key.code);
  }
}

}  // namespace
}  // namespace vemo
