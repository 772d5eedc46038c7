// The title screen and the main screen, cell by cell.
#include <gtest/gtest.h>

#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

constexpr std::uint8_t kBlue = 0x17;    // light grey on blue
constexpr std::uint8_t kWindow = 0x70;  // black on light grey
// Black on black, so a shadow is seen only as dark cells.
constexpr std::uint8_t kShadow = 0x00;

// The title screen is the frame presented while the program first waits.
CellGrid TitleScreen() {
  HeadlessApp app;
  // A data file has to exist, because without one the program paints the title a second time, as
  // the last test here shows. No key is typed, so the run stops at the prompt.
  app.SetDataFile("\r\n");
  EXPECT_EQ(app.Run(), std::nullopt);
  return app.grid();
}

TEST(TitleScreen, WindowBannerVersionPromptAndCredits) {
  const CellGrid g = TitleScreen();
  // Double frame at rows 7-18, columns 15-64, black on light grey.
  EXPECT_EQ(g.At(7, 15), (Cell{201, kWindow}));
  // The characters are code page 437's double-line corners: 201 and 187 at the top, 200 and 188 at
  // the bottom.
  EXPECT_EQ(g.At(7, 64), (Cell{187, kWindow}));
  EXPECT_EQ(g.At(18, 15), (Cell{200, kWindow}));
  EXPECT_EQ(g.At(18, 64), (Cell{188, kWindow}));
  // Shadow to the left (columns 13-14, rows 8-18) and below (row 19, 13-62).
  for (int row = 8; row <= 18; ++row) {
    EXPECT_EQ(g.At(row, 13), (Cell{32, kShadow})) << row;
    EXPECT_EQ(g.At(row, 14), (Cell{32, kShadow})) << row;
  }
  // The shadow is the window moved two columns left and one row down: columns 15 to 64 become 13
  // to 62, and row 18 becomes 19.
  for (int col = 13; col <= 62; ++col) EXPECT_EQ(g.At(19, col), (Cell{32, kShadow})) << col;
  // The cells just past the shadow's ends must still be background.
  EXPECT_EQ(g.At(19, 63), (Cell{32, kBlue}));
  EXPECT_EQ(g.At(7, 13), (Cell{32, kBlue}));
  // Banner rows 8-13, columns 23-57: full blocks and blanks only, and some of each.
  for (int row = 8; row <= 13; ++row) {
    int blocks = 0;
    for (int col = 23; col <= 57; ++col) {
      const Cell c = g.At(row, col);
      EXPECT_TRUE(c.ch == 219 || c.ch == 32) << row << "," << col;
      EXPECT_EQ(c.attr, kWindow);
      // Counts the full blocks, so that a row of nothing but blanks does not pass.
      blocks += c.ch == 219;
    }
    EXPECT_GT(blocks, 0) << row;
    // The columns on either side of the banner are blank, which pins its width to 35.
    EXPECT_EQ(g.At(row, 22).ch, 32);
    EXPECT_EQ(g.At(row, 58).ch, 32);
  }
  EXPECT_EQ(RowText(g, 15, 35, 11), "Ver  1.01sw");
  EXPECT_EQ(RowText(g, 17, 28, 25), "Press any key to continue");
  EXPECT_EQ(RowText(g, 21, 30, 30), "Written by the Vemo developers");
  EXPECT_EQ(g.At(21, 30).attr, kBlue);
  // These rows need only have something at this column; their text is not pinned.
  EXPECT_NE(g.At(22, 34).ch, 32);
  EXPECT_NE(g.At(23, 34).ch, 32);
  EXPECT_EQ(g.At(1, 1), (Cell{32, kBlue}));
  EXPECT_EQ(g.At(25, 80), (Cell{32, kBlue}));
}

TEST(TitleScreen, OpensWithTheGrowingFrame) {
  HeadlessApp app;
  app.SetDataFile("\r\n");
  app.Type("x");
  app.Run();
  // The count covers the title and the main screen after it, so only the title's frame grows.
  EXPECT_EQ(app.terminal.animation_steps(), 7);
}

class MainScreen : public testing::Test {
 protected:
  // Loads two entries and passes the title, so each test starts on the main screen with the
  // program waiting for a key.
  void SetUp() override {
    app_.SetDataFile("first task\r\nsecond\r\n");
    app_.Type("x");
    ASSERT_EQ(app_.Run(), std::nullopt);
  }
  const CellGrid& g() const { return app_.grid(); }
  HeadlessApp app_;
};

TEST_F(MainScreen, MenuWindowWithTitleKeysAndShadow) {
  EXPECT_EQ(g().At(2, 6), (Cell{201, kWindow}));
  // The 69 cells are columns 6 to 74: a corner, 19 lines, the title's 28 characters, 20 lines and
  // a corner.
  EXPECT_EQ(RowText(g(), 2, 6, 69),
            "\xC9" + std::string(19, '\xCD') + "[ Vemo - Ver 1.01sw - Menu ]" + std::string(20, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(g(), 3, 6, 69),
            "\xBA  <F1> Edit   <F2> Help    <F3> Print    <F4> Clear    <ESC> Quit  \xBA");
  EXPECT_EQ(g().At(4, 6), (Cell{200, kWindow}));
  EXPECT_EQ(g().At(4, 74), (Cell{188, kWindow}));
  for (int row : {3, 4})
    for (int col : {4, 5}) EXPECT_EQ(g().At(row, col), (Cell{32, kShadow}));
  // The same offset as on the title screen: a window in columns 6 to 74 has its shadow in 4 to 72,
  // one row below the frame.
  for (int col = 4; col <= 72; ++col) EXPECT_EQ(g().At(5, col), (Cell{32, kShadow})) << col;
  EXPECT_EQ(g().At(5, 73), (Cell{32, kBlue}));
  EXPECT_EQ(g().At(2, 5), (Cell{32, kBlue}));
}

TEST_F(MainScreen, ListWindowWithHeadingsNumbersPointerAndEntries) {
  EXPECT_EQ(RowText(g(), 7, 6, 31), "\xC9\xCD[ No.]\xCD\xCD\xCD\xCD\xCD\xCD[ Things to do ]\xCD");
  EXPECT_EQ(g().At(7, 74), (Cell{187, kWindow}));
  EXPECT_EQ(g().At(21, 6), (Cell{200, kWindow}));
  // Entry n is on row 7 + n, with the pointer in columns 8 and 9, the number in 10 and 11 and the
  // text from column 14.
  EXPECT_EQ(RowText(g(), 8, 6, 20), "\xBA -> 1: first task  ");
  EXPECT_EQ(RowText(g(), 9, 6, 16), "\xBA    2: second  ");
  // Numbers are aligned to the right in two columns, so 9 has a blank before it and 10 has none.
  EXPECT_EQ(RowText(g(), 16, 10, 4), " 9: ");
  EXPECT_EQ(RowText(g(), 17, 10, 4), "10: ");
  EXPECT_EQ(RowText(g(), 20, 10, 4), "13: ");
  EXPECT_EQ(g().At(20, 74), (Cell{186, kWindow}));
  for (int row = 8; row <= 20; ++row) {
    EXPECT_EQ(g().At(row, 12).ch, ':') << row;
    EXPECT_EQ(g().At(row, 13).ch, ' ') << row;
    // The whole inside of the window keeps one colour, also on the pointer's row and on rows with
    // no entry.
    for (int col = 7; col <= 73; ++col) EXPECT_EQ(g().At(row, col).attr, kWindow) << row << "," << col;
  }
  for (int row = 8; row <= 21; ++row)
    for (int col : {4, 5}) EXPECT_EQ(g().At(row, col), (Cell{32, kShadow}));
  for (int col = 4; col <= 72; ++col) EXPECT_EQ(g().At(22, col), (Cell{32, kShadow})) << col;
  // Row 6 lies between the menu's shadow on row 5 and the list's frame on row 7, and neither may
  // paint on it.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(g().At(6, col), (Cell{32, kBlue})) << col;
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(g().At(25, col), (Cell{32, kBlue})) << col;
}

TEST(MissingFileRestart, TitlePaintedAgainPassesAtOnceAndLeavesFirstWindowsBeneath) {
  HeadlessApp app;
  // No data file is set, so the program starts over once. The single key has to serve both title
  // screens.
  app.Type("x");
  EXPECT_EQ(app.Run(), std::nullopt);
  // Two growing frames: the second title screen ended on the waiting key.
  EXPECT_EQ(app.terminal.animation_steps(), 14);
  // The first pair of main-screen windows stays beneath the second.
  EXPECT_EQ(app.app().session().windows.CurrentWindow(), 4);
  EXPECT_EQ(app.Row(8, 8, 5), "-> 1:");
}

}  // namespace
}  // namespace vemo
