// The title screen and the main screen, each against its golden screen.
#include <gtest/gtest.h>

#include "support/golden_screen.h"
#include "support/headless_app.h"

namespace vemo {
namespace {

// The title screen is the frame presented while the program first waits.
CellGrid TitleScreen() {
  HeadlessApp app;
  app.SetDataFile("\r\n");
  EXPECT_EQ(app.Run(), std::nullopt);
  return app.grid();
}

// The window with its shadow, the banner, the version, the prompt and the
// credits below it on the blue screen.
TEST(TitleScreen, MatchesItsGoldenScreen) { EXPECT_SCREEN_EQ(TitleScreen(), "title"); }

TEST(TitleScreen, OpensWithTheGrowingFrame) {
  HeadlessApp app;
  app.SetDataFile("\r\n");
  app.Type("x");
  app.Run();
  EXPECT_EQ(app.terminal.animation_steps(), 7);
}

// The menu window with its title and keys, the list window with its
// headings, numbers, pointer and entries, both with their shadows.
TEST(MainScreen, MatchesItsGoldenScreen) {
  HeadlessApp app;
  app.SetDataFile("first task\r\nsecond\r\n");
  app.Type("x");
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_SCREEN_EQ(app.grid(), "main");
}

TEST(MissingFileRestart, TitlePaintedAgainPassesAtOnceAndLeavesFirstWindowsBeneath) {
  HeadlessApp app;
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
