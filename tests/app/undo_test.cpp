// Undo and redo of the changes F1 and F4 make, at the main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

constexpr std::string_view kUndo = "\x1a";  // Ctrl+Z
constexpr std::string_view kRedo = "\x19";  // Ctrl+Y
constexpr std::string_view kAltBackspace = "\x1b\x7f";
constexpr std::uint8_t kList = 0x70;

std::vector<std::string> Entries(HeadlessApp& app) {
  std::vector<std::string> entries;
  for (int n = 1; n <= 13; ++n) entries.push_back(app.app().session().store.Entry(n));
  return entries;
}

// Entries 1 to 3 as given, the rest empty.
std::vector<std::string> Three(std::string a, std::string b, std::string c) {
  std::vector<std::string> entries{std::move(a), std::move(b), std::move(c)};
  entries.resize(13);
  return entries;
}

// The field shows exactly this text in the list's colours, the pointer
// beside it and nowhere else.
void ExpectRowShown(HeadlessApp& app, int entry, const std::string& text) {
  const int row = 7 + entry;
  EXPECT_EQ(app.Row(row, 14, 59), text + std::string(59 - text.size(), ' ')) << "entry " << entry;
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(app.At(row, col).attr, kList) << row << "," << col;
  for (int r = 8; r <= 20; ++r) EXPECT_EQ(app.Row(r, 8, 2), r == row ? "->" : "  ") << "row " << r;
  EXPECT_EQ(app.app().session().selected_row, row);
}

TEST(Undo, ClearedEntryComesBackWithThePointerAndTheFileWaitsForEscape) {
  HeadlessApp app;
  const std::string file = HeadlessApp::FileOf({"one", "two", "three"});
  app.SetDataFile(file);
  app.Type("x").Type(keys::kDown).Type(keys::kF4).Type(keys::kUp).Type(kUndo);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(Entries(app), Three("one", "two", "three"));
  ExpectRowShown(app, 2, "two");
  EXPECT_EQ(app.DataFile(), file);

  HeadlessApp saved;
  saved.SetDataFile(file);
  saved.Type("x").Type(keys::kF4).Type(kUndo).Type(keys::kEscape);
  EXPECT_EQ(saved.Run(), 0);
  EXPECT_EQ(saved.DataFile(), file);
}

// F1 edits of entries 1, 3 and 1 again, then undo after undo, then redo:
// each step shows the entry it changed.
TEST(Undo, EditsAreUndoneInReverseOrderAndRedoneInOrder) {
  const std::string_view edits[] = {keys::kF1, "1", keys::kEnter, keys::kDown, keys::kDown,
                                    keys::kF1, "3", keys::kEnter, keys::kUp,   keys::kUp,
                                    keys::kF1, "2", keys::kEnter};
  struct Case {
    std::vector<std::string_view> keys;
    std::vector<std::string> entries;
    int shown_entry;
    std::string shown_text;
  };
  const Case cases[] = {
      {{kUndo}, Three("a1", "b", "c3"), 1, "a1"},
      {{kUndo, kUndo}, Three("a1", "b", "c"), 3, "c"},
      {{kUndo, kUndo, kUndo}, Three("a", "b", "c"), 1, "a"},
      {{kUndo, kUndo, kUndo, kRedo}, Three("a1", "b", "c"), 1, "a1"},
      {{kUndo, kUndo, kUndo, kRedo, kRedo}, Three("a1", "b", "c3"), 3, "c3"},
      {{kUndo, kRedo, kRedo}, Three("a12", "b", "c3"), 1, "a12"},
      {{kAltBackspace, kAltBackspace}, Three("a1", "b", "c"), 3, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, ending at entry " << c.shown_entry);
    HeadlessApp app;
    app.SetDataFile(HeadlessApp::FileOf({"a", "b", "c"}));
    app.Type("x");
    for (std::string_view key : edits) app.Type(key);
    for (std::string_view key : c.keys) app.Type(key);
    ASSERT_EQ(app.Run(), std::nullopt);
    EXPECT_EQ(Entries(app), c.entries);
    ExpectRowShown(app, c.shown_entry, c.shown_text);
  }
}

TEST(Undo, AtEitherEndOfTheHistoryNothingChanges) {
  const std::string file = HeadlessApp::FileOf({"a", "b"});
  struct Case {
    std::vector<std::string_view> keys;
    std::vector<std::string_view> same_screen_as;
  };
  const Case cases[] = {
      {{keys::kDown, kUndo, kRedo, kAltBackspace}, {keys::kDown}},
      {{keys::kF4, kUndo, kUndo}, {keys::kF4, kUndo}},
      {{keys::kF4, kUndo, kRedo, kRedo}, {keys::kF4, kUndo, kRedo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
    HeadlessApp app, same;
    app.SetDataFile(file);
    same.SetDataFile(file);
    app.Type("x");
    same.Type("x");
    for (std::string_view key : c.keys) app.Type(key);
    for (std::string_view key : c.same_screen_as) same.Type(key);
    ASSERT_EQ(app.Run(), std::nullopt);
    ASSERT_EQ(same.Run(), std::nullopt);
    EXPECT_EQ(app.grid(), same.grid());
    EXPECT_EQ(Entries(app), Entries(same));
  }
}

TEST(Undo, ChangesThatChangeNothingAreNoSteps) {
  // F4 on entry 2, then F1 Enter on entry 1 with its text unchanged, then
  // F4 on the empty entry 3: one undo brings back entry 2, and that was the
  // only step, so a second undo changes nothing.
  const std::string_view keys[] = {"x",          keys::kDown, keys::kF4,   keys::kUp, keys::kF1,
                                   keys::kEnter, keys::kDown, keys::kDown, keys::kF4, kUndo};
  HeadlessApp app, again;
  for (HeadlessApp* a : {&app, &again}) {
    a->SetDataFile(HeadlessApp::FileOf({"a", "b"}));
    for (std::string_view key : keys) a->Type(key);
  }
  again.Type(kUndo);
  ASSERT_EQ(app.Run(), std::nullopt);
  ASSERT_EQ(again.Run(), std::nullopt);
  EXPECT_EQ(Entries(app), Three("a", "b", ""));
  ExpectRowShown(app, 2, "b");
  EXPECT_EQ(again.grid(), app.grid());
  EXPECT_EQ(Entries(again), Entries(app));
}

TEST(Undo, NewChangeAfterAnUndoDropsTheRedo) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"a", "b"}));
  app.Type("x").Type(keys::kF4).Type(kUndo).Type(keys::kDown).Type(keys::kF4).Type(kRedo);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(Entries(app), Three("a", "", ""));
}

TEST(Undo, AnEditOfALongEntryIsUndoneToTheWholeText) {
  std::string long_text(70, 'L');
  long_text.back() = 'E';
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({long_text}));
  app.Type("x").Type(keys::kF1).Type(keys::kBackspace).Type(keys::kEnter).Type(kUndo);
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.app().session().store.Entry(1), long_text);
  // Shown as the list shows a long entry: cut inside the frame with a mark.
  EXPECT_EQ(app.Row(8, 14, 61), std::string(58, 'L') + "\x10 \xba");
  EXPECT_EQ(app.Row(8, 8, 2), "->");
}

// Inside an edit Ctrl+Z and Ctrl+Y are control codes and dropped, and
// Alt+Backspace erases as Backspace does.
TEST(Undo, InsideAnEditTheKeysDoNotUndo) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"abc"}));
  app.Type("x").Type(keys::kF1).Type(kUndo).Type(kRedo).Type(kAltBackspace).Type("d");
  ASSERT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 4), "abd_");

  HeadlessApp stored;
  stored.SetDataFile(HeadlessApp::FileOf({"abc"}));
  stored.Type("x").Type(keys::kF1).Type(kUndo).Type(kAltBackspace).Type("d").Type(keys::kEnter);
  ASSERT_EQ(stored.Run(), std::nullopt);
  EXPECT_EQ(stored.app().session().store.Entry(1), "abd");
}

}  // namespace
}  // namespace vemo
