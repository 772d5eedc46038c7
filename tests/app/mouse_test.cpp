// Mouse clicks and the wheel on the whole program: each acts as the key it
// stands for, so the screen, the file and the printer end as that key
// leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mouse_actions.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

// SGR reports as a terminal sends them, at a terminal row and column.
std::string Sgr(int b, int row, int col, char final_byte) {
  return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         final_byte;
}
// A click: press and release of the first button.
std::string Click(int row, int col) { return Sgr(0, row, col, 'M') + Sgr(0, row, col, 'm'); }
const std::string kWheelUp = Sgr(64, 12, 40, 'M');
const std::string kWheelDown = Sgr(65, 12, 40, 'M');

const std::string kFile = HeadlessApp::FileOf({"one", "two", "three"});

struct Outcome {
  std::optional<int> status;
  CellGrid grid;
  std::optional<std::string> file;
  std::string printed;
};

// Runs the program on kFile with these inputs, one after another.
Outcome RunWith(const std::vector<std::string>& inputs, int lines = 25, int cols = 80) {
  HeadlessApp app;
  app.SetDataFile(kFile);
  app.terminal.SetSize(lines, cols);
  for (const std::string& input : inputs) app.Type(input);
  Outcome outcome;
  outcome.status = app.Run();
  outcome.grid = app.grid();
  outcome.file = app.DataFile();
  outcome.printed = app.printer.sent();
  return outcome;
}

void ExpectSame(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.grid, want.grid);
  EXPECT_EQ(got.file, want.file);
  EXPECT_EQ(got.printed, want.printed);
}

struct MenuItem {
  int first_col, last_col;
  std::string_view key;
};
const MenuItem kMenu[] = {
    {9, 17, keys::kF1},  {21, 29, keys::kF2},     {34, 43, keys::kF3},
    {48, 57, keys::kF4}, {62, 71, keys::kEscape},
};

// The menu's labels as the main screen shows them: runs of text on the
// menu's inner row (columns 7 to 73) apart from runs of two or more blanks.
struct PaintedLabel {
  int first_col, last_col;
  std::string text;
};
std::vector<PaintedLabel> PaintedMenu(const HeadlessApp& app) {
  const std::string row = app.Row(3);
  std::vector<PaintedLabel> items;
  for (int col = 7; col <= 73; ++col) {
    if (row[static_cast<std::size_t>(col - 1)] == ' ') continue;
    int last = col;
    while (last < 73 && (row[static_cast<std::size_t>(last)] != ' ' ||
                         row[static_cast<std::size_t>(last) + 1] != ' '))
      ++last;
    items.push_back(
        {col, last,
         row.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(last - col + 1))});
    col = last;
  }
  return items;
}

// A click on the menu row is a key on exactly the cells a label is painted
// on, and the key is the one the label names.
TEST(Mouse, MenuHitTestCoversExactlyThePaintedLabels) {
  HeadlessApp app;
  app.SetDataFile(kFile);
  app.Type("x");
  ASSERT_EQ(app.Run(), std::nullopt);
  const std::vector<PaintedLabel> painted = PaintedMenu(app);
  const std::pair<std::string_view, KeyEvent> kNamed[] = {
      {"<F1> Edit", key::kF1},  {"<F2> Help", key::kF2},      {"<F3> Print", key::kF3},
      {"<F4> Clear", key::kF4}, {"<ESC> Quit", key::kEscape},
  };
  ASSERT_EQ(painted.size(), std::size(kNamed));
  for (int col = 1; col <= 80; ++col) {
    SCOPED_TRACE(testing::Message() << "row 3, column " << col);
    std::optional<KeyEvent> want;
    for (std::size_t i = 0; i < painted.size(); ++i) {
      EXPECT_EQ(painted[i].text, kNamed[i].first);
      if (col >= painted[i].first_col && col <= painted[i].last_col) want = kNamed[i].second;
    }
    MouseReport press;
    press.action = MouseReport::Action::kPress;
    press.button = 1;
    press.row = 3;
    press.col = col;
    EXPECT_EQ(KeyForClick(ClickMeaning::kMainScreen, press), want);
  }
  // The columns the whole-program tests below click on are the painted ones.
  for (std::size_t i = 0; i < painted.size(); ++i) {
    EXPECT_EQ(painted[i].first_col, kMenu[i].first_col) << painted[i].text;
    EXPECT_EQ(painted[i].last_col, kMenu[i].last_col) << painted[i].text;
  }
}

TEST(Mouse, ClickOnAMenuItemActsAsItsKeyOnEveryCellOfItsName) {
  for (const MenuItem& item : kMenu) {
    const Outcome by_key = RunWith({"x", std::string(item.key)});
    for (int col = item.first_col; col <= item.last_col; ++col) {
      SCOPED_TRACE(testing::Message() << "row 3, column " << col);
      ExpectSame(RunWith({"x", Click(3, col)}), by_key);
    }
  }
}

TEST(Mouse, ClickBesideTheMenuItemsDoesNothing) {
  const Outcome nothing = RunWith({"x"});
  std::vector<std::pair<int, int>> cells;
  for (const MenuItem& item : kMenu) {
    cells.push_back({3, item.first_col - 1});
    cells.push_back({3, item.last_col + 1});
    cells.push_back({2, item.first_col});
    cells.push_back({4, item.last_col});
  }
  cells.push_back({1, 1});
  cells.push_back({25, 80});
  for (const auto& [row, col] : cells) {
    SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
    ExpectSame(RunWith({"x", Click(row, col)}), nothing);
  }
}

TEST(Mouse, ClickOnAnEntryRowMovesThePointerThereAsTheCursorKeysDraw) {
  for (int row = 8; row <= 20; ++row) {
    std::vector<std::string> downs{"x"};
    for (int r = 8; r < row; ++r) downs.emplace_back(keys::kDown);
    const Outcome by_keys = RunWith(downs);
    for (int col : {7, 8, 14, 73}) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
      ExpectSame(RunWith({"x", std::string(keys::kDown), Click(row, col)}), by_keys);
    }
  }
}

TEST(Mouse, ClickOnTheListFrameDoesNothing) {
  const Outcome down = RunWith({"x", std::string(keys::kDown)});
  for (const auto& [row, col] :
       {std::pair{7, 20}, {21, 20}, {12, 6}, {12, 74}, {12, 75}, {12, 5}, {5, 20}}) {
    SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
    ExpectSame(RunWith({"x", std::string(keys::kDown), Click(row, col)}), down);
  }
}

TEST(Mouse, WheelActsAsTheCursorKeysAndOtherEventsAreDropped) {
  ExpectSame(RunWith({"x", kWheelDown, kWheelDown, kWheelUp, kWheelUp, kWheelUp}),
             RunWith({"x", std::string(keys::kDown), std::string(keys::kDown),
                      std::string(keys::kUp), std::string(keys::kUp), std::string(keys::kUp)}));
  // Releases, other buttons, drags, motion and the sideways wheel, on the
  // menu's F4 and on entry 3.
  const Outcome nothing = RunWith({"x"});
  for (int b : {1, 2, 32, 35, 66, 128}) {
    for (const auto& [row, col] : {std::pair{3, 50}, {10, 20}}) {
      SCOPED_TRACE(testing::Message() << "button code " << b << " at " << row << "," << col);
      ExpectSame(RunWith({"x", Sgr(b, row, col, 'M'), Sgr(b, row, col, 'm')}), nothing);
    }
  }
  ExpectSame(RunWith({"x", Sgr(0, 3, 50, 'm')}), nothing);
}

TEST(Mouse, ModifiersDoNotChangeWhatAClickDoes) {
  const Outcome f4 = RunWith({"x", std::string(keys::kF4)});
  for (int b : {4, 8, 16, 28}) ExpectSame(RunWith({"x", Sgr(b, 3, 50, 'M')}), f4);
}

TEST(Mouse, CentredLayoutTakesTheOffsetIntoAccount) {
  // A 35 x 100 terminal shows the screen from line 6, column 11.
  ExpectSame(RunWith({"x", Click(3 + 5, 48 + 10)}, 35, 100),
             RunWith({"x", std::string(keys::kF4)}));
  ExpectSame(RunWith({"x", Click(3, 48)}, 35, 100), RunWith({"x"}));
  ExpectSame(RunWith({"x", Click(12 + 5, 20 + 10)}, 35, 100),
             RunWith({"x", std::string(keys::kDown), std::string(keys::kDown),
                      std::string(keys::kDown), std::string(keys::kDown)}));
  // On an 80 x 24 terminal row 25 is not shown; the rest is where it is.
  ExpectSame(RunWith({"x", Click(3, 48)}, 24, 80), RunWith({"x", std::string(keys::kF4)}));
}

TEST(Mouse, AtTheTitleScreenAClickIsAnyKeyAndTheWheelIsNothing) {
  // Where the menu's Quit and an entry row will be: the title screen ends
  // and the click does nothing more.
  for (const auto& [row, col] : {std::pair{3, 62}, {12, 20}, {17, 40}})
    ExpectSame(RunWith({Click(row, col)}), RunWith({"x"}));
  HeadlessApp app;
  app.SetDataFile(kFile);
  app.Type(kWheelDown).Type(Sgr(2, 17, 40, 'M'));
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(17, 28, 25), "Press any key to continue");
}

TEST(Mouse, InTheHelpWindowAClickIsAnyKey) {
  const Outcome closed = RunWith({"x", std::string(keys::kF2), "x"});
  for (const auto& [row, col] : {std::pair{3, 62}, {3, 9}, {12, 20}, {1, 1}})
    ExpectSame(RunWith({"x", std::string(keys::kF2), Click(row, col)}), closed);
  ExpectSame(RunWith({"x", std::string(keys::kF2), kWheelDown}),
             RunWith({"x", std::string(keys::kF2)}));
}

TEST(Mouse, InEditModeClicksAndTheWheelAreDropped) {
  const Outcome typed = RunWith({"x", std::string(keys::kF1), "a", "\r"});
  ExpectSame(RunWith({"x", std::string(keys::kF1), Click(3, 48), Click(12, 20), kWheelDown,
                      Click(3, 62), "a", "\r"}),
             typed);
}

}  // namespace
}  // namespace vemo
