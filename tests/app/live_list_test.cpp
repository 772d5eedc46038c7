// Another program's writes to the data file while the program runs: loaded
// or merged at the main screen, never under an edit, the help or the
// printer's window; the undo history never puts back a text from before;
// the save merges a change that came just before it; the texts without a
// row go beside the list, and nothing is lost when that fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/save_failure.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

constexpr std::string_view kUndo = "\x1a";  // Ctrl+Z
constexpr std::string_view kRedo = "\x19";  // Ctrl+Y
constexpr std::uint8_t kList = 0x70;

std::string ScreenText(const CellGrid& grid) {
  std::string text;
  for (int row = 1; row <= CellGrid::kRows; ++row) text += RowText(grid, row) + "\n";
  return text;
}

std::string Shown(HeadlessApp& app, int entry) {
  std::string text = app.Row(7 + entry, 14, 59);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Entries 1 to 13 as the list shows them, "|" between, trailing empties left out.
std::string ShownList(HeadlessApp& app) {
  std::string list;
  for (int n = 1; n <= 13; ++n) list += (n > 1 ? "|" : "") + Shown(app, n);
  return list.substr(0, list.find_last_not_of('|') + 1);
}

std::string StoreList(HeadlessApp& app) {
  std::string list;
  for (int n = 1; n <= 13; ++n) list += (n > 1 ? "|" : "") + app.app().session().store.Entry(n);
  return list.substr(0, list.find_last_not_of('|') + 1);
}

void ExpectFieldInListColours(HeadlessApp& app) {
  for (int row = 8; row <= 20; ++row)
    for (int col = 14; col <= 72; ++col)
      ASSERT_EQ(app.At(row, col).attr, kList) << row << "," << col;
}

struct Reload {
  const char* what;
  std::string before;
  std::optional<std::string> outside;  // nothing: the file removed
  std::string shown;
  std::string saved;  // the file after Escape
};

TEST(LiveList, AWriteFromOutsideShowsAsTheStartUpLoadReadsItAndThePointerStays) {
  const std::string rest = "line 14\r\nline 15\r\n";
  const Reload cases[] = {
      {"a longer and a shorter text", HeadlessApp::FileOf({"short", "a rather long text"}),
       HeadlessApp::FileOf({"a longer text now", "short"}), "a longer text now|short",
       HeadlessApp::FileOf({"a longer text now", "short"})},
      {"empty lines move up", HeadlessApp::FileOf({"a", "b", "c"}), "\r\nb\r\n\r\nd\r\n", "b|d",
       HeadlessApp::FileOf({"b", "d"})},
      {"lines past 13 are kept", HeadlessApp::FileOf({"a"}),
       HeadlessApp::FileOf({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}) +
           rest,
       "a|b|c|d|e|f|g|h|i|j|k|l|m",
       HeadlessApp::FileOf({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}) +
           rest},
      {"a Unix text file", HeadlessApp::FileOf({"a"}), "x\ny\n", "x|y",
       HeadlessApp::FileOf({"x", "y"})},
      {"removed: the list stays and the save makes it again", HeadlessApp::FileOf({"a", "b"}),
       std::nullopt, "a|b", HeadlessApp::FileOf({"a", "b"})},
  };
  for (const Reload& c : cases) {
    SCOPED_TRACE(c.what);
    auto keys = [&](HeadlessApp& app) {
      app.SetDataFile(c.before);
      app.Type("x").Type(keys::kDown).Type(keys::kDown).WriteFromOutside(c.outside);
    };
    HeadlessApp running;
    keys(running);
    EXPECT_FALSE(running.Run());
    EXPECT_EQ(ShownList(running), c.shown);
    EXPECT_EQ(StoreList(running), c.shown);
    ExpectFieldInListColours(running);
    EXPECT_EQ(running.Row(10, 8, 2), "->");
    EXPECT_EQ(running.app().session().selected_row, 10);
    HeadlessApp saved;
    keys(saved);
    saved.Type(keys::kEscape);
    EXPECT_EQ(saved.Run(), 0);
    EXPECT_EQ(saved.DataFile(), c.saved);
  }
}

struct Waiting {
  const char* what;
  std::vector<std::string_view> open;   // keys that open it
  std::vector<std::string_view> close;  // keys that leave it
  std::string after;                    // the list once back at the main screen
  std::uint8_t printer_status = 0x90;   // ready
};

TEST(LiveList, AChangeWaitsWhileAnEditTheHelpOrThePrintersWindowIsOpen) {
  // The printer's window stays up for its pause (2.5 s) and goes by itself.
  const Waiting cases[] = {
      {"an edit", {keys::kF1, "!"}, {keys::kEnter}, "mine!|theirs"},
      {"the help window", {keys::kF2}, {"x"}, "mine|theirs"},
      {"the printer's window", {keys::kF3}, {}, "mine|theirs", 0x00},
  };
  for (const Waiting& c : cases) {
    SCOPED_TRACE(c.what);
    auto keys = [&](HeadlessApp& app, std::string& meanwhile) {
      app.SetDataFile(HeadlessApp::FileOf({"mine"}));
      app.printer.SetStatus(c.printer_status);
      app.Type("x");
      for (std::string_view key : c.open) app.Type(key);
      app.WriteFromOutside(HeadlessApp::FileOf({"mine", "theirs"})).Wait(1000);
      app.Then([&app, &meanwhile] {
        meanwhile = StoreList(app) + (ScreenText(app.grid()).find("theirs") == std::string::npos
                                          ? ""
                                          : " with theirs on the screen");
      });
      for (std::string_view key : c.close) app.Type(key);
      app.Wait(2000);
    };
    HeadlessApp running;
    std::string meanwhile;
    keys(running, meanwhile);
    EXPECT_FALSE(running.Run());
    EXPECT_EQ(meanwhile, "mine");
    EXPECT_EQ(ShownList(running), c.after);
    HeadlessApp saved;
    std::string ignored;
    keys(saved, ignored);
    saved.Type(keys::kEscape);
    EXPECT_EQ(saved.Run(), 0);
    EXPECT_EQ(saved.DataFile(),
              HeadlessApp::FileOf({c.after.substr(0, c.after.find('|')), "theirs"}));
  }
}

struct Undoing {
  const char* what;
  std::vector<std::string_view> before;  // keys before the outside write
  std::string outside;
  std::vector<std::string_view> after;  // keys after it
  std::string shown;
};

TEST(LiveList, UndoNeverPutsBackATextFromBeforeTheChange) {
  const Undoing cases[] = {
      {"a redo after a reload",
       {keys::kF4, kUndo},
       HeadlessApp::FileOf({"A", "B", "C"}),
       {kRedo},
       "A|B|C"},
      {"an undo of a row the other side changed",
       {keys::kDown, keys::kF1, "2", keys::kEnter},
       HeadlessApp::FileOf({"A", "Y"}),
       {kUndo},
       "A|B2|Y"},
      {"an undo of a row the other side left alone",
       {keys::kF4},
       HeadlessApp::FileOf({"A", "B", "C"}),
       {kUndo},
       "A|B|C"},
  };
  for (const Undoing& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessApp app;
    app.SetDataFile(HeadlessApp::FileOf({"A", "B"}));
    app.Type("x");
    for (std::string_view key : c.before) app.Type(key);
    app.WriteFromOutside(c.outside).Wait(kSaveFailurePauseMs + 500);
    for (std::string_view key : c.after) app.Type(key);
    EXPECT_FALSE(app.Run());
    EXPECT_EQ(ShownList(app), c.shown);
    EXPECT_EQ(StoreList(app), c.shown);
  }
}

TEST(LiveList, AClashShowsWhereTheOtherSidesTextWent) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"call the garage"}));
  app.Type("x").Type(keys::kF1).Type(" at 9").Type(keys::kEnter);
  app.WriteFromOutside(HeadlessApp::FileOf({"call the garage at 10"}));
  EXPECT_FALSE(app.Run());
  EXPECT_EQ(ShownList(app), "call the garage at 9|call the garage at 10");
  bool shown = false;
  for (const CellGrid& frame : app.terminal.frames())
    shown = shown || ScreenText(frame).find("its text for an entry you changed is now entry 2.") !=
                         std::string::npos;
  EXPECT_TRUE(shown) << "no window named where the text went";
}

// A write the watch did not report, or one that came while the save ran
// (right after it read the file, from a writer that takes no guard): the
// save reads the file again and merges before it writes.
TEST(LiveList, AChangeTheWatchDidNotReportOrThatCameDuringTheSaveIsMergedIntoIt) {
  for (const bool during_the_save : {false, true}) {
    SCOPED_TRACE(during_the_save ? "during the save" : "before the save");
    HeadlessApp app;
    app.SetDataFile(HeadlessApp::FileOf({"mine"}));
    app.Type("x").Type(keys::kF1).Type("!").Type(keys::kEnter);
    app.Then([&app, during_the_save] {
      auto write = [](MemoryFileSystem& files) {
        files.Put("VEMO.DAT", HeadlessApp::FileOf({"mine", "theirs"}));
      };
      if (during_the_save)
        app.files.AfterNextRead("VEMO.DAT", write);
      else
        write(app.files);
    });
    app.Type(keys::kEscape);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.DataFile(), HeadlessApp::FileOf({"mine!", "theirs"}));
    EXPECT_EQ(app.files.replaces(), 1);
    EXPECT_EQ(app.files.unguarded_replaces(), 0);
  }
}

// The watch stops when the last save begins, so that letting it go costs
// the way out nothing; a save that fails goes on with the watch on again.
TEST(LiveList, AnEscapeWhoseSaveFailsGoesOnWatchingTheFile) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"a"}));
  app.Type("x");
  app.Then([&app] { app.files.FailReplaces(ENOSPC, 1); });
  bool stopped_after_failure = true;
  app.Type(keys::kEscape).Wait(kSaveFailurePauseMs + 500).Then([&] {
    stopped_after_failure = app.watch.suspended();
  });
  app.WriteFromOutside(HeadlessApp::FileOf({"theirs"}));
  std::string shown;
  app.Then([&] { shown = ShownList(app); });
  app.Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_FALSE(stopped_after_failure);
  EXPECT_EQ(shown, "theirs");
  EXPECT_TRUE(app.watch.suspended()) << "the watch was not stopped for the way out";
  EXPECT_EQ(app.DataFile(), HeadlessApp::FileOf({"theirs"}));
}

TEST(LiveList, TextsWithoutARowGoBesideTheListAndAreNeverLostWhenThatFails) {
  std::vector<std::string_view> full = {"t1", "t2", "t3",  "t4",  "t5",  "t6", "t7",
                                        "t8", "t9", "t10", "t11", "t12", "t13"};
  auto file_with_first = [&](std::string_view first) {
    std::string bytes = std::string(first) + "\r\n";
    for (std::size_t i = 1; i < full.size(); ++i) bytes += std::string(full[i]) + "\r\n";
    return bytes;
  };
  HeadlessApp app;
  app.SetDataFile(file_with_first("t1"));
  app.Type("x").Type(keys::kF1).Type("!").Type(keys::kEnter);
  // The side file cannot be written at first: the change waits, and so
  // does the save, which must not go over it.
  app.Then([&app] { app.files.FailReplaces(ENOSPC, 1); });
  app.WriteFromOutside(file_with_first("theirs"));
  std::string meanwhile;
  app.Wait(kSaveFailurePauseMs + 500).Then([&] { meanwhile = StoreList(app); });
  // Then the side file takes it: the Escape shows where it went, the next
  // one quits.
  app.Type(keys::kEscape).Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), file_with_first("t1!"));
  ASSERT_TRUE(app.files.Exists("VEMO.DAT.vemo-kept"));
  EXPECT_EQ(app.files.Get("VEMO.DAT.vemo-kept"), "theirs\r\n");
  EXPECT_EQ(meanwhile, "t1!|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11|t12|t13");
}

}  // namespace
}  // namespace vemo
