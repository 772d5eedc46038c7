// A save that fails at Escape: the message window, the entries kept in
// memory, and Escape trying again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/save_failure.h"
#include "platform/core/error_recovery.h"
#include "platform/posix/files/posix_file_system.h"
#include "support/case_table.h"
#include "support/golden_screen.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// The empty rows at the end of a saved list. A save writes 13 lines, so a file with one entry ends
// in CrLfs(12) and an empty list is CrLfs(13).
std::string CrLfs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

// Counts the cells in the save message's colours, so zero means that the frame shows no such
// window. Rows and columns start at 1.
int RedCells(const CellGrid& frame) {
  int red = 0;
  for (int row = 1; row <= CellGrid::kRows; ++row)
    for (int col = 1; col <= CellGrid::kCols; ++col) red += frame.At(row, col).attr == 0x47;
  return red;
}

// The line feed after each row keeps a search from matching text that runs from the end of one row
// into the next.
std::string ScreenText(const CellGrid& grid) {
  std::string text;
  for (int row = 1; row <= CellGrid::kRows; ++row) text += RowText(grid, row) + "\n";
  return text;
}

TEST(SaveAtEscape, AFailedSaveShowsTheMessageThenGoesOnAndEscapeTriesAgain) {
  HeadlessApp app;
  app.SetDataFile("keep me\r\n");
  // Only the first replace fails, so the second Escape meets a working disk.
  app.files.FailReplaces(ENOSPC, 1);
  app.Type("x").Type(keys::kF4);  // an edit in memory only
  app.Type(keys::kEscape);
  // The wait outlasts the message's pause, so this Escape reaches the main screen and not the
  // message.
  app.Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  // F4 cleared the only entry, which leaves 13 empty rows. The old text here would mean that the
  // edit was lost with the failed save.
  EXPECT_EQ(app.DataFile(), CrLfs(13)) << "the second Escape saved the edit";

  const auto& frames = app.terminal.frames();
  // The number of frames stands for not found. The loop stops at the first frame with red in it,
  // and the assertion after it guards the indexing.
  std::size_t shown_at = frames.size();
  for (std::size_t i = 0; i < frames.size() && shown_at == frames.size(); ++i)
    if (RedCells(frames[i]) > 0) shown_at = i;
  ASSERT_LT(shown_at, frames.size()) << "no message window was shown";
  EXPECT_SCREEN_EQ(frames[shown_at], "save_failure");
  // Then the message goes and the main screen is back, still running: a
  // frame before the end shows the list with no red in it.
  bool back = false;
  for (std::size_t i = shown_at + 1; i < frames.size(); ++i)
    back = back || (RedCells(frames[i]) == 0 && RowText(frames[i], 8, 11, 2) == "1:");
  EXPECT_TRUE(back);
}

TEST(SaveAtEscape, RunningOutOfMemoryInTheSaveIsAFailedSaveNotTheEnd) {
  HeadlessApp app;
  app.SetDataFile("old\r\n");
  app.files.RunOutOfMemoryInReplaces();
  // F4 clears entry 1, so the memory and the file differ when the save fails.
  app.Type("x").Type(keys::kF4).Type(keys::kEscape);
  app.Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), CrLfs(13)) << "the second Escape saved the edit";
  bool shown = false;
  for (const CellGrid& frame : app.terminal.frames()) {
    const std::string text = ScreenText(frame);
    // Both texts have to be on the same frame, the error's number and name as well as the file it
    // concerns.
    shown = shown || (text.find("error 7, Out of memory") != std::string::npos &&
                      text.find("VEMO.DAT: Cannot allocate memory") != std::string::npos);
  }
  EXPECT_TRUE(shown) << "no out-of-memory window was shown";
}

TEST(SaveAtEscape, RowsUnderTheMessageShowTheEntriesAsTheyAreOnceItGoes) {
  // The message covers rows 11 to 16 (entries 4 to 9); F4 and F1 served
  // during its pause change entry 5 beneath it.
  const std::string file = HeadlessApp::FileOf(
      {"one", "two", "three", "four", "five: long enough to run under the whole message", "six"});
  // Clears the current entry, opens it for editing, types the new text and ends the edit.
  const std::vector<std::string_view> during = {keys::kF4, keys::kF1, "new", keys::kEnter};
  // The run to compare with: the same keys and no failing save. Its screen is what the other must
  // look like once the message has gone.
  HeadlessApp plain;
  plain.SetDataFile(file);
  plain.Type("x");
  // Four steps down take the pointer from entry 1 to entry 5, on row 12.
  for (int i = 0; i < 4; ++i) plain.Type(keys::kDown);
  for (std::string_view key : during) plain.Type(key);
  ASSERT_EQ(plain.Run(), std::nullopt);

  HeadlessApp app;
  app.SetDataFile(file);
  app.files.FailReplaces(ENOSPC, 1);
  app.Type("x");
  for (int i = 0; i < 4; ++i) app.Type(keys::kDown);
  // Half a second after Escape the message is still up, so the keys that follow change the row
  // while it is covered.
  app.Type(keys::kEscape).Wait(500);
  for (std::string_view key : during) app.Type(key);
  // A last key after the wait carries the script past the end of the pause.
  app.Wait(kSaveFailurePauseMs).Type(keys::kF5);  // after the message has gone
  ASSERT_EQ(app.Run(), std::nullopt);
  // Whole screens are compared, colours too. Putting back the cells saved when the message opened
  // would bring back the old text of entry 5 and fail here.
  EXPECT_EQ(app.grid(), plain.grid()) << DumpGrid(app.grid(), 8, 20);
  EXPECT_EQ(app.app().session().store.Entry(5), "new");
}

TEST(SaveAtEscape, ThePrinterMessageGoingFromAboveItLeavesTheSaveMessageWhole) {
  const std::string file = HeadlessApp::FileOf(
      {"one", "two", "three", "four", "five", "six: a task long enough to run under both"});
  HeadlessApp app;
  app.SetDataFile(file);
  app.files.FailReplaces(ENOSPC, 1);
  app.printer.SetStatus(0x10);
  std::vector<CellGrid> seen;
  // F5 is bound to take a copy of the screen, so the test can look at it at chosen moments in the
  // middle of a run.
  app.platform().traps().Bind(Trap::kF5, [&] { seen.push_back(app.grid()); });
  app.Type("x");
  // Down to entry 6, which is on row 13 and so beneath the messages.
  for (int i = 0; i < 5; ++i) app.Type(keys::kDown);
  // The save's message opens first and the printer's over it 300 ms later. F4 then clears entry 6
  // while both are up.
  app.Type(keys::kEscape).Wait(300).Type(keys::kF3).Wait(300).Type(keys::kF4);
  app.Wait(2500).Type(keys::kF5);  // the printer's message gone, the save's still up
  app.Wait(2500).Type(keys::kF5);  // both gone
  ASSERT_EQ(app.Run(), std::nullopt);
  // Both copies must exist before they are indexed.
  ASSERT_EQ(seen.size(), 2u);
  const std::string shown = ScreenText(seen[0]);
  EXPECT_EQ(shown.find("Printer Error!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("The tasks could not be saved"), std::string::npos) << shown;
  EXPECT_NE(shown.find("They are kept. Press Esc to try again."), std::string::npos) << shown;
  // Entry 6 was cleared beneath the messages, so its whole field, columns 14 to 72, has to be
  // blank and not show the old task.
  EXPECT_EQ(RowText(seen[1], 13, 14, 59), std::string(59, ' '));
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(seen[1].At(13, col).attr, 0x70) << col;
  EXPECT_EQ(RedCells(seen[1]), 0);
}

TEST(SaveAtEscape, TheMessageIsMadeToFitAndKeepsTheEndOfALongName) {
  // The directory's name alone is 200 characters, far more than a line of the window holds.
  const PlatformError error(
      kPermissionDenied,
      "cannot write VEMO.DAT in /" + std::string(200, 'd') + "/tasks: Permission denied");
  const auto lines = SaveFailureLines(error);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_LE(line.size(), 74u) << line;
  // Shortening has to take from the front or the middle, because the reason for the failure stands
  // at the end.
  EXPECT_TRUE(lines[1].ends_with("/tasks: Permission denied")) << lines[1];
}

TEST(SaveAtEscape, AStopSignalWhoseSaveFailsPutsTheEntriesElsewhereOrEndsWithTheReport) {
  struct Case {
    const char* name;
    int failures;  // writes that fail: the data file's, then the one beside it
    bool kept;
  };
  const Case cases[] = {{"the data file cannot be written", 1, true},
                        {"nothing can be written", 2, false}};
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp app;
    app.SetDataFile("a\r\n");
    app.files.FailReplaces(ENOSPC, c.failures);
    app.Type("x").Type(keys::kF4);
    // Signal 1 at 500 ms, after the keys. A program ended by it exits with 128 + 1 = 129.
    app.terminal.Signal(1, 500);
    if (c.kept) {
      EXPECT_EQ(app.Run(), 128 + 1);
      // The side file holds the entries as edited, with entry 1 cleared, while the data file keeps
      // its old text.
      EXPECT_EQ(app.files.Get("VEMO.DAT.vemo-unsaved"), CrLfs(13));
      EXPECT_EQ(app.app().exit_note(),
                "cannot write VEMO.DAT: No space left on device; the entries were written to "
                "VEMO.DAT.vemo-unsaved instead");
    } else {
      const std::optional<FatalError> fatal = app.RunToFatalError();
      ASSERT_TRUE(fatal) << "the program did not end on an error";
      EXPECT_EQ(fatal->error.number(), kDiskFull);
      // Marks the error as one met while saving.
      EXPECT_TRUE(fatal->during_save());
      EXPECT_FALSE(app.files.Exists("VEMO.DAT.vemo-unsaved"));
    }
    // Holds in both cases: a replace that failed has not touched the old file.
    EXPECT_EQ(app.DataFile(), "a\r\n");
  });
}

// The first frame with the red window in it, as text; empty when none.
std::string FirstRedScreen(const std::vector<CellGrid>& frames) {
  for (const CellGrid& frame : frames)
    if (RedCells(frame) > 0) return ScreenText(frame);
  return {};
}

// Written right after the load, and never reported by the watch: the one
// Escape merges it with the edit and saves both, with no window.
TEST(SaveAtEscape, AnotherProgramsChangeIsMergedWithTheEditsAndSavedAtTheFirstEscape) {
  HeadlessApp app;
  app.SetDataFile("mine\r\n");
  // The change lands just after the load has read the file, so the program starts from the old
  // text and only the save can find the difference.
  app.files.AfterNextRead("VEMO.DAT",
                          [](MemoryFileSystem& f) { f.Put("VEMO.DAT", "mine\r\ntheirs\r\n"); });
  app.Type("x").Type(keys::kF1).Type("!").Type(keys::kEnter).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "mine!\r\ntheirs\r\n" + CrLfs(11));
  // One replace: the other program's entry is merged in before the write and not in a second try
  // after it.
  EXPECT_EQ(app.files.replaces(), 1);
  EXPECT_EQ(FirstRedScreen(app.terminal.frames()), "");
}

TEST(SaveAtEscape, AFileThatIsGoneOrThatAFailedSaveLeftAsItWasIsSavedWithoutTheWindow) {
  {
    HeadlessApp app;
    app.SetDataFile("mine\r\n");
    // The file goes right after the load; the save has to make it anew and not take its absence
    // for an emptied list.
    app.files.AfterNextRead("VEMO.DAT", [](MemoryFileSystem& f) { f.Remove("VEMO.DAT"); });
    app.Type("x").Type(keys::kEscape);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.DataFile(), "mine\r\n" + CrLfs(12));
    EXPECT_EQ(FirstRedScreen(app.terminal.frames()), "");
  }
  HeadlessApp app;
  app.SetDataFile("mine\r\n");
  app.files.FailReplaces(ENOSPC, 1);
  app.Type("x").Type(keys::kEscape);
  app.Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "mine\r\n" + CrLfs(12));
  // A window is expected here, for the full disk. It must not blame another program, since the
  // failed save left the file as it was loaded.
  EXPECT_EQ(FirstRedScreen(app.terminal.frames()).find("another program"), std::string::npos);
}

// With nobody to see a window, the save after a stop signal merges as
// Escape's does, and names the file beside the list where texts without a
// row went.
TEST(SaveAtEscape, AStopSignalAfterAnotherProgramsChangeSavesBothSidesIntoTheFile) {
  // Twelve entries, t2 to t13; with one more line in front they fill all 13 rows.
  const std::string full =
      "t2\r\nt3\r\nt4\r\nt5\r\nt6\r\nt7\r\nt8\r\nt9\r\nt10\r\nt11\r\nt12\r\nt13\r\n";
  struct Case {
    const char* what;
    std::string theirs;
    std::string saved;
    std::string kept;  // the side file; empty: none
  } cases[] = {
      {"room for both", "t1\r\ntheirs\r\n", "t1!\r\ntheirs\r\n" + CrLfs(11), ""},
      {"a full list", "t1, theirs\r\n" + full, "t1!\r\n" + full, "t1, theirs\r\n"},
  };
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp app;
    // What the program loads before the other side changes it: t1 alone, or t1 with the twelve
    // others.
    app.SetDataFile(c.theirs == cases[0].theirs ? "t1\r\n" : "t1\r\n" + full);
    app.Type("x").Type(keys::kF1).Type("!").Type(keys::kEnter);
    // Put in place after the edit, so both sides have changed the same loaded list. In the full
    // list both changed t1: the edit keeps the row, and the other text has no free row and goes to
    // the side file.
    app.Then([&] { app.files.Put("VEMO.DAT", c.theirs); });
    app.terminal.Signal(1, 1000);
    EXPECT_EQ(app.Run(), 128 + 1);
    EXPECT_EQ(app.DataFile(), c.saved);
    // That name is for a save that failed; this one succeeded.
    EXPECT_FALSE(app.files.Exists("VEMO.DAT.vemo-unsaved"));
    if (c.kept.empty()) {
      EXPECT_FALSE(app.files.Exists("VEMO.DAT.vemo-kept"));
      EXPECT_EQ(app.app().exit_note(), "");
    } else {
      EXPECT_EQ(app.files.Get("VEMO.DAT.vemo-kept"), c.kept);
      EXPECT_EQ(app.app().exit_note(),
                "the list was full: 1 task(s) another program added were written to "
                "VEMO.DAT.vemo-kept");
    }
  });
}

}  // namespace
}  // namespace vemo
