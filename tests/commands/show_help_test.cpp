// The help window.
#include <gtest/gtest.h>

#include "support/golden_screen.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

// The main screen as it stands before help opens.
CellGrid MainScreenOf(const std::string& file) {
  HeadlessApp app;
  app.SetDataFile(file);
  app.Type("x");
  EXPECT_EQ(app.Run(), std::nullopt);
  return app.grid();
}

// The window in light grey on magenta with its title, the six key lines, the
// prompt on the bottom frame and the shadow over the list.
TEST(ShowHelp, MatchesItsGoldenScreen) {
  HeadlessApp app;
  app.SetDataFile("first task\r\nsecond\r\n");
  app.Type("x").Type(keys::kF2);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_SCREEN_EQ(app.grid(), "help");
}

TEST(ShowHelp, AnyKeyClosesItLeavingTheScreenAsBeforeAndDoingNothingElse) {
  const std::string file = "one\r\ntwo\r\n";
  const CellGrid before = MainScreenOf(file);
  for (auto key : {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kUp, keys::kDown,
                   std::string_view("q"), keys::kEnter}) {
    HeadlessApp app;
    app.SetDataFile(file);
    app.Type("x").Type(keys::kF2).Type(key);
    ASSERT_EQ(app.Run(), std::nullopt);
    EXPECT_EQ(app.grid(), before) << testing::PrintToString(key);
    EXPECT_EQ(app.app().session().selected_row, 8);
    EXPECT_EQ(app.app().session().windows.CurrentWindow(), 2);
    EXPECT_EQ(app.printer.status_queries(), 0);
  }
}

TEST(ShowHelp, EscapeClosesItAndEndsTheProgramWithASave) {
  HeadlessApp app;
  app.SetDataFile("one\r\n\r\ntwo\r\n");
  app.Type("x").Type(keys::kF2).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "one\r\ntwo\r\n" + CrLfs(11));
}

TEST(ShowHelp, ShiftF2OpensItAndF5DoesNothing) {
  HeadlessApp app;
  app.SetDataFile(CrLfs(13));
  app.Type("x").Type(keys::kF5).Type(keys::kShiftF2);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(9, 36, 8), "[ Help ]");
}

TEST(ShowHelp, AKeyWaitingWhenItOpensIsDroppedAndASecondEndsTheWaitAtOnce) {
  // Keys typed during the printer error window wait in the keyboard queue,
  // and F2 opens help above the window.
  HeadlessApp one;
  one.SetDataFile(CrLfs(13));
  one.printer.SetStatus(0x10);
  one.terminal.TypeAt(10, "x");
  one.terminal.TypeAt(100, keys::kF3);
  one.terminal.TypeAt(200, "a");
  one.terminal.TypeAt(300, keys::kF2);
  ASSERT_EQ(one.Run(), std::nullopt);
  EXPECT_EQ(one.Row(9, 36, 8), "[ Help ]");  // still up: the one key was dropped

  const CellGrid before = MainScreenOf(CrLfs(13));
  HeadlessApp two;
  two.SetDataFile(CrLfs(13));
  two.printer.SetStatus(0x10);
  two.terminal.TypeAt(10, "x");
  two.terminal.TypeAt(100, keys::kF3);
  two.terminal.TypeAt(200, "a");
  two.terminal.TypeAt(250, "b");
  two.terminal.TypeAt(300, keys::kF2);
  ASSERT_EQ(two.Run(), std::nullopt);
  // Help closed on "b", the pause ran out and the main loop dropped "b".
  EXPECT_EQ(two.grid(), before);
  EXPECT_EQ(two.clock.NowMs(), 2600);
}

}  // namespace
}  // namespace vemo
