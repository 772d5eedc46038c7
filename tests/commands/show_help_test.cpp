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

TEST(ShowHelp, KeyTypedWhileDrawingIsDroppedAndASecondEndsTheWaitAtOnce) {
  const CellGrid before = MainScreenOf(CrLfs(13));
  HeadlessApp one;
  one.SetDataFile(CrLfs(13));
  one.Type("x").Type(std::string(keys::kF2) + "a");
  ASSERT_EQ(one.Run(), std::nullopt);
  EXPECT_EQ(one.Row(9, 36, 8), "[ Help ]");  // still up: the one key was dropped

  HeadlessApp two;
  two.SetDataFile(CrLfs(13));
  two.Type("x").Type(std::string(keys::kF2) + "ab");
  ASSERT_EQ(two.Run(), std::nullopt);
  EXPECT_EQ(two.grid(), before);
}

}  // namespace
}  // namespace vemo
