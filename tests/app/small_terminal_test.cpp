// While the terminal is too small for the screen, keys are dropped
// unhandled, for nobody can see what they would do; at the title screen
// Escape quits at once, at the main screen it saves and quits, and the
// notice names that way out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

const std::string kFile = HeadlessApp::FileOf({"one", "two", "three"});

TEST(SmallTerminal, KeysTypedWhileTheNoticeShowsDoNothing) {
  HeadlessApp shown;
  shown.SetDataFile(kFile);
  shown.Type("x");
  ASSERT_EQ(shown.Run(), std::nullopt);

  HeadlessApp app;
  app.SetDataFile(kFile);
  app.Type("x");
  app.terminal.ResizeAt(100, 60, 20);
  app.Wait(100);
  for (int i = 0; i < 9; ++i) app.Type(keys::kDown);
  app.Type(keys::kF1).Type("typed").Type(keys::kEnter).Type(keys::kF4).Type(keys::kF2);
  app.Type(std::string(keys::kDown) + std::string(keys::kF4));  // a burst too
  app.Wait(100);
  app.terminal.ResizeAt(app.clock.NowMs() + 2000, 80, 25);
  app.Wait(2000).Type(keys::kDown);  // seen again once the screen is back
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.app().session().selected_row, 9);
  CellGrid expected = shown.grid();
  EXPECT_EQ(RowText(app.grid(), 1, 1, 80), RowText(expected, 1, 1, 80));
  for (int row = 8; row <= 10; ++row) EXPECT_EQ(app.Row(row, 10, 10), shown.Row(row, 10, 10));
  EXPECT_EQ(app.Row(9, 8, 2), "->");
}

TEST(SmallTerminal, EscapeAtTheMainScreenSavesAndQuits) {
  HeadlessApp app;
  app.SetDataFile(kFile);
  app.Type("x").Type(keys::kF4);
  app.terminal.ResizeAt(200, 40, 10);
  app.Wait(200).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), HeadlessApp::FileOf({"", "two", "three"}));
}

TEST(SmallTerminal, EscapeElsewhereIsDroppedLikeAnyKey) {
  struct Case {
    const char* name;
    std::string_view command;
    int row, col;
    std::string_view shows;
  };
  const Case cases[] = {
      {"help", keys::kF2, 9, 36, "[ Help ]"},
      {"edit mode", keys::kF1, 8, 14, "one_"},
  };
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp app;
    app.SetDataFile(kFile);
    app.Type("x").Type(c.command);
    app.terminal.ResizeAt(200, 79, 25);
    app.Wait(200).Type(keys::kEscape).Type("k");
    EXPECT_EQ(app.Run(), std::nullopt);
    EXPECT_EQ(app.Row(c.row, c.col, static_cast<int>(c.shows.size())), c.shows);
  });
}

// Nothing is loaded at the title screen: Escape there leaves the file as it
// is, even one that is missing, while every other key is still dropped.
TEST(SmallTerminal, EscapeAtTheTitleScreenQuitsAndLeavesTheFileAlone) {
  const std::optional<std::string> files[] = {kFile, std::nullopt};
  for (const std::optional<std::string>& file : files) {
    HeadlessApp app;
    if (file) app.SetDataFile(*file);
    app.terminal.ResizeAt(0, 79, 25);
    app.Wait(100).Type("x").Type(keys::kF4).Type(keys::kEnter);
    ASSERT_EQ(app.Run(), std::nullopt) << "a key other than Escape let through";
    app.Type(keys::kEscape);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.DataFile(), file);
    EXPECT_EQ(app.At(12, 40), (Cell{32, 7})) << "the screen is cleared on the way out";
  }
}

TEST(SmallTerminal, TheNoticeNamesTheWayOutOnlyWhereThereIsOne) {
  struct Case {
    const char* where;
    std::vector<std::string_view> keys;
    std::string hint;
  };
  const Case cases[] = {
      {"title screen", {}, "Press Escape to quit."},
      {"main screen", {"x"}, "Press Escape to save and quit."},
      {"edit mode", {"x", keys::kF1}, ""},
      {"help", {"x", keys::kF2}, ""},
      {"main screen after help", {"x", keys::kF2, "y"}, "Press Escape to save and quit."},
  };
  for (const Case& c : cases) {
    HeadlessApp app;
    app.SetDataFile(kFile);
    for (std::string_view key : c.keys) app.Type(key);
    ASSERT_EQ(app.Run(), std::nullopt) << c.where;
    EXPECT_EQ(app.terminal.notice_hint(), c.hint) << c.where;
  }
}

}  // namespace
}  // namespace vemo
