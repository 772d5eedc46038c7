// Clearing an entry with F4.
#include <gtest/gtest.h>

#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

// Without an Escape that ends the program, Run stops with std::nullopt once the typed keys are
// served, so the cells and the session can be looked at with the program still up.
TEST(ClearEntry, BlanksTheFieldInListColoursKeepingNumberAndPointer) {
  HeadlessApp app;
  app.SetDataFile("one\r\ntwo\r\nthree\r\n");
  app.Type("x").Type(keys::kDown).Type(keys::kF4);
  ASSERT_EQ(app.Run(), std::nullopt);
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(app.At(9, col), (Cell{32, 0x70})) << col;
  EXPECT_EQ(app.Row(9, 8, 5), "-> 2:");
  EXPECT_EQ(app.Row(10, 14, 5), "three");
  EXPECT_EQ(app.app().session().selected_row, 9);
  // F4 changes the entry in memory only, so the file still holds "two".
  EXPECT_EQ(app.DataFile(), "one\r\ntwo\r\nthree\r\n");
}

// The cleared entry 5 is saved as an empty line, which the next start skips: "task 6" moves from
// row 13 to row 12.
TEST(ClearEntry, EscapeWritesTheEmptyLineAndTheNextStartMovesEntriesUp) {
  std::string all;
  for (int n = 1; n <= 13; ++n) all += "task " + std::to_string(n) + "\r\n";
  HeadlessApp app;
  app.SetDataFile(all);
  // Sends "x" and three Downs; the fourth, below, puts the pointer on entry 5.
  for (int i = 0; i < 4; ++i) app.Type(i == 0 ? std::string_view("x") : keys::kDown);
  app.Type(keys::kDown).Type(keys::kF4).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  const std::string saved = *app.DataFile();
  EXPECT_NE(saved.find("task 4\r\n\r\ntask 6\r\n"), std::string::npos);

  HeadlessApp next;
  next.SetDataFile(saved);
  next.Type("x");
  ASSERT_EQ(next.Run(), std::nullopt);
  EXPECT_EQ(next.Row(12, 14, 6), "task 6");
  EXPECT_EQ(next.Row(19, 14, 7), "task 13");
  EXPECT_EQ(next.app().session().store.Entry(13), "");
}

TEST(ClearEntry, ThenEditOpensOnTheEmptyText) {
  HeadlessApp app;
  app.SetDataFile("gone\r\n");
  app.Type("x").Type(keys::kF4).Type(keys::kF1);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 2), "_ ");
}

}  // namespace
}  // namespace vemo
