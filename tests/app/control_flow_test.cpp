// The program's control flow, driven end to end on the headless platform.
#include <gtest/gtest.h>

#include <cerrno>

#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

TEST(ControlFlow, EscapeAtTheTitleScreenLoadsThenSavesAndExits) {
  HeadlessApp app;
  app.SetDataFile("one\r\n\r\ntwo\r\n");
  app.Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "one\r\ntwo\r\n" + CrLfs(11));
  // The screen is cleared in 7 on 0 at the end.
  EXPECT_EQ(app.At(8, 14), (Cell{32, 0x07}));
}

TEST(ControlFlow, EntriesShowAtTheirRowsFromColumn14) {
  HeadlessApp app;
  app.SetDataFile("first\r\nsecond\r\n");
  app.Type("x");
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.Row(8, 14, 5), "first");
  EXPECT_EQ(app.Row(9, 14, 6), "second");
}

TEST(ControlFlow, MissingFileIsCreatedAndStartUpRunsAgainOnTheWaitingKey) {
  HeadlessApp app;
  app.Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), CrLfs(13));
  // One load failed, the recovery's save loaded the file back, start-up
  // loaded it again, and the exit read it for another program's change,
  // saved and loaded once more.
  EXPECT_EQ(app.files.reads(), 5);
  EXPECT_EQ(app.files.replaces(), 2);
}

TEST(ControlFlow, ErrorAfterTheRecoveryIsSpentEndsTheProgram) {
  HeadlessApp app;
  app.Type(keys::kEscape);
  app.files.FailReplaces(ENOSPC, 1);  // the recovery's own save fails
  const std::optional<FatalError> fatal = app.RunToFatalError();
  ASSERT_TRUE(fatal) << "the program did not end on an error";
  EXPECT_EQ(fatal->error.number(), kDiskFull);
}

TEST(ControlFlow, ReadErrorsOtherThan53AreRetriedServingTraps) {
  HeadlessApp app;
  app.SetDataFile("kept\r\n");
  app.files.FailReads(EIO, 3);
  app.Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "kept\r\n" + CrLfs(12));
}

// Permission denied would fail the same way however often it were tried:
// the program ends at once with the report, and the file stays as it was.
TEST(ControlFlow, AReadErrorTryingAgainCannotCureEndsTheProgram) {
  HeadlessApp app;
  app.SetDataFile("kept\r\n");
  app.files.FailReads(EACCES, 1);
  app.Type(keys::kEscape);
  const std::optional<FatalError> fatal = app.RunToFatalError();
  ASSERT_TRUE(fatal) << "the read was tried again";
  EXPECT_EQ(fatal->error.number(), kPermissionDenied);
  EXPECT_EQ(app.files.reads(), 1);
  EXPECT_EQ(app.DataFile(), "kept\r\n");
}

TEST(ControlFlow, PointerWrapsBothWaysAndThirteenDownsComeBack) {
  struct Case {
    const char* name;
    std::vector<std::string_view> presses;
    int row;
  };
  const Case cases[] = {
      {"up from entry 1", {keys::kUp}, 20},
      {"down twice", {keys::kDown, keys::kDown}, 10},
      {"down from entry 13", {keys::kUp, keys::kDown}, 8},
      {"thirteen downs", std::vector<std::string_view>(13, keys::kDown), 8},
  };
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp app;
    app.SetDataFile(CrLfs(13));
    app.Type("x");
    for (auto press : c.presses) app.Type(press);
    EXPECT_EQ(app.Run(), std::nullopt);
    for (int row = 8; row <= 20; ++row)
      EXPECT_EQ(app.Row(row, 8, 2), row == c.row ? "->" : "  ") << "row " << row;
    EXPECT_EQ(app.app().session().selected_row, c.row);
  });
}

TEST(ControlFlow, DownPressedTwiceWhileItsTrapIsHeldMovesOnce) {
  // F3 is served right after the next pass turns the up trap on, so the
  // printer error window holds the down trap for 2.5 s: both presses are
  // remembered in one pressed flag, whether typed apart or together.
  const std::vector<std::string> ways[] = {
      {std::string(keys::kDown), std::string(keys::kDown)},
      {std::string(keys::kDown) + std::string(keys::kDown)},
  };
  for (const auto& presses : ways) {
    HeadlessApp app;
    app.SetDataFile(CrLfs(13));
    app.printer.SetStatus(0x10);
    app.Type("x").Type(keys::kF3);
    for (const std::string& press : presses) app.Type(press);
    EXPECT_EQ(app.Run(), std::nullopt);
    EXPECT_EQ(app.app().session().selected_row, 9) << presses.size() << " reads";
  }
}

TEST(ControlFlow, KeyThatEndsTheTitleScreenIsDiscardedEvenACommandKey) {
  // Their traps are still off then: the first pass reads the key and drops it.
  for (auto key : {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kF5, keys::kUp, keys::kDown}) {
    HeadlessApp app;
    app.SetDataFile("task\r\n");
    app.Type(key);
    EXPECT_EQ(app.Run(), std::nullopt);
    const std::string name = testing::PrintToString(key);
    EXPECT_EQ(app.Row(8, 14, 5), "task ") << name;      // not cleared, not in edit mode
    EXPECT_EQ(app.Row(9, 6, 7), "\xBA    2:") << name;  // no help window over the list
    EXPECT_EQ(app.app().session().selected_row, 8) << name;
    EXPECT_EQ(app.printer.status_queries(), 0) << name;
  }
}

TEST(ControlFlow, F5AndOtherKeysDoNothingAndEscapeStillQuits) {
  HeadlessApp app;
  app.SetDataFile("task\r\n");
  app.Type("x").Type(keys::kF5).Type(keys::kLeft).Type("q").Type(keys::kEnter).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "task\r\n" + CrLfs(12));
}

TEST(ControlFlow, ClearThenEscapeWritesTheEmptyLineAndNextStartMovesUp) {
  HeadlessApp app;
  app.SetDataFile("a\r\nb\r\nc\r\n");
  app.Type("x").Type(keys::kDown).Type(keys::kF4).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.DataFile(), "a\r\n\r\nc\r\n" + CrLfs(10));
}

TEST(ControlFlow, StopSignalSavesLikeEscapeAndExitsWith128PlusSignal) {
  HeadlessApp app;
  app.SetDataFile("a\r\nb\r\n");
  app.Type("x").Type(keys::kF4);
  app.terminal.Signal(1, 500);
  EXPECT_EQ(app.Run(), 129);
  EXPECT_EQ(app.DataFile(), "\r\nb\r\n" + CrLfs(11));
}

TEST(ControlFlow, IdleMainLoopSleepsInsteadOfSpinning) {
  HeadlessApp app;
  app.SetDataFile(CrLfs(13));
  app.Type("x");
  app.Wait(60000).Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  // A minute of idling is a handful of waits, not thousands of passes.
  EXPECT_LT(app.terminal.waits(), 10);
}

}  // namespace
}  // namespace vemo
