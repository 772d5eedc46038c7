// A save that fails at Escape: the message window, the entries kept in
// memory, and Escape trying again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/error_recovery.h"
#include "platform/posix_file_system.h"
#include "shell/save_failure.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

std::string CrLfs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

int RedCells(const CellGrid& frame) {
  int red = 0;
  for (int row = 1; row <= CellGrid::kRows; ++row)
    for (int col = 1; col <= CellGrid::kCols; ++col) red += frame.At(row, col).attr == 0x47;
  return red;
}

std::string ScreenText(const CellGrid& grid) {
  std::string text;
  for (int row = 1; row <= CellGrid::kRows; ++row) text += RowText(grid, row) + "\n";
  return text;
}

TEST(SaveAtEscape, AFailedSaveShowsTheMessageThenGoesOnAndEscapeTriesAgain) {
  HeadlessApp app;
  app.SetDataFile("keep me\r\n");
  app.files.FailReplaces(kDiskFull, 1);
  app.Type("x").Type(keys::kF4);  // an edit in memory only
  app.Type(keys::kEscape);
  app.Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), CrLfs(13)) << "the second Escape saved the edit";

  const auto& frames = app.terminal.frames();
  std::size_t shown_at = frames.size();
  for (std::size_t i = 0; i < frames.size() && shown_at == frames.size(); ++i)
    if (RedCells(frames[i]) > 0) shown_at = i;
  ASSERT_LT(shown_at, frames.size()) << "no message window was shown";
  const std::string shown = ScreenText(frames[shown_at]);
  EXPECT_NE(shown.find("error 61, Disk full"), std::string::npos) << shown;
  EXPECT_NE(shown.find("VEMO.DAT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\xC9\xCD"), std::string::npos) << "double frame\n" << shown;
  // Then the message goes and the main screen is back, still running: a
  // frame before the end shows the list with no red in it.
  bool back = false;
  for (std::size_t i = shown_at + 1; i < frames.size(); ++i)
    back = back || (RedCells(frames[i]) == 0 && RowText(frames[i], 8, 11, 2) == "1:");
  EXPECT_TRUE(back);
}

TEST(SaveAtEscape, TheMessageIsMadeToFitAndKeepsTheEndOfALongName) {
  const PlatformError error(
      kPermissionDenied,
      "cannot write VEMO.DAT in /" + std::string(200, 'd') + "/tasks: Permission denied");
  const auto lines = SaveFailureLines(error);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_LE(line.size(), 74u) << line;
  EXPECT_TRUE(lines[1].ends_with("/tasks: Permission denied")) << lines[1];
}

TEST(SaveAtEscape, AStopSignalWhoseSaveFailsEndsWithTheReportInsteadOfWaiting) {
  HeadlessApp app;
  app.SetDataFile("a\r\n");
  app.files.FailReplaces(kDiskFull, 1);
  app.Type("x");
  app.terminal.Signal(1, 500);
  const std::optional<FatalError> fatal = app.RunToFatalError();
  ASSERT_TRUE(fatal) << "the program did not end on an error";
  EXPECT_EQ(fatal->error.number(), kDiskFull);
  EXPECT_TRUE(fatal->during_save);
  EXPECT_EQ(app.DataFile(), "a\r\n");
}

// The first frame with the red window in it, as text; empty when none.
std::string FirstRedScreen(const std::vector<CellGrid>& frames) {
  for (const CellGrid& frame : frames)
    if (RedCells(frame) > 0) return ScreenText(frame);
  return {};
}

TEST(SaveAtEscape, AnotherProgramsChangeIsShownFirstAndTheNextEscapeSavesOverIt) {
  HeadlessApp app;
  app.SetDataFile("mine\r\n");
  app.files.AfterNextRead("VEMO.DAT", [](MemoryFileSystem& f) { f.Put("VEMO.DAT", "theirs\r\n"); });
  app.Type("x").Type(keys::kEscape);
  app.Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "mine\r\n" + CrLfs(12)) << "the second Escape saved over it";
  EXPECT_EQ(app.files.replaces(), 1) << "the first Escape wrote nothing";
  const std::string shown = FirstRedScreen(app.terminal.frames());
  EXPECT_NE(shown.find("VEMO.DAT was changed by another program while vemo ran."),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Press Esc again to save them over it."), std::string::npos) << shown;
}

TEST(SaveAtEscape, AFileThatIsGoneOrThatAFailedSaveLeftAsItWasIsSavedWithoutTheWindow) {
  {
    HeadlessApp app;
    app.SetDataFile("mine\r\n");
    app.files.AfterNextRead("VEMO.DAT", [](MemoryFileSystem& f) { f.Remove("VEMO.DAT"); });
    app.Type("x").Type(keys::kEscape);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.DataFile(), "mine\r\n" + CrLfs(12));
    EXPECT_EQ(FirstRedScreen(app.terminal.frames()), "");
  }
  HeadlessApp app;
  app.SetDataFile("mine\r\n");
  app.files.FailReplaces(kDiskFull, 1);
  app.Type("x").Type(keys::kEscape);
  app.Wait(kSaveFailurePauseMs + 500).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "mine\r\n" + CrLfs(12));
  EXPECT_EQ(FirstRedScreen(app.terminal.frames()).find("another program"), std::string::npos);
}

TEST(SaveAtEscape, AStopSignalAfterAnotherProgramsChangeWritesTheEntriesBesideTheFile) {
  HeadlessApp app;
  app.SetDataFile("mine\r\n");
  app.Type("x").Wait(500);
  EXPECT_FALSE(app.Run());
  app.SetDataFile("theirs\r\n");
  app.terminal.Signal(1, 100);
  EXPECT_EQ(app.Run(), 128 + 1);
  EXPECT_EQ(app.DataFile(), "theirs\r\n");
  ASSERT_TRUE(app.files.Exists("VEMO.DAT.vemo-unsaved"));
  EXPECT_EQ(app.files.Get("VEMO.DAT.vemo-unsaved"), "mine\r\n" + CrLfs(12));
  EXPECT_EQ(app.app().exit_note(),
            "VEMO.DAT was changed by another program while vemo ran; the entries were written to "
            "VEMO.DAT.vemo-unsaved instead");
}

}  // namespace
}  // namespace vemo
