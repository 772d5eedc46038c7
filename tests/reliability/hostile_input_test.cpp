// Odd and hostile data files on the headless platform, and the way out when
// an error ends the program after the missing-file recovery.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/core/cp437.h"
#include "platform/core/error_recovery.h"
#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

std::string CrLfs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

TEST(HostileInput, OddFilesLoadAndSaveBackInTheThirteenLineLayout) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string file;
    std::string saved;
  };
  const Case cases[] = {
      {"empty file", "", CrLfs(13)},
      {"only Ctrl-Z", "\x1a", CrLfs(13) + "\x1a"},
      {"thirteen empty lines", CrLfs(13), CrLfs(13)},
      {"Ctrl-Z ends the entries; what follows it is kept after them",
       "a\r\n\x1a"
       "b\r\n",
       "a\r\n" + CrLfs(12) + "\x1a" + "b\r\n"},
      {"NUL and control bytes", "\0\x01\x07\x08\t\x7f\xff\r\n"s,
       "\0\x01\x07\x08\t\x7f\xff\r\n"s + CrLfs(12)},
      {"escape sequences", "\x1b]0;owned\x07\x1b[2J\x1b]52;c;aGk=\x07\r\n",
       "\x1b]0;owned\x07\x1b[2J\x1b]52;c;aGk=\x07\r\n" + CrLfs(12)},
  };
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp app;
    app.SetDataFile(c.file);
    app.Type(keys::kEscape);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.DataFile(), c.saved);
  });
}

TEST(HostileInput, LinesAfterTheThirteenthAreKeptThroughASessionAndNotShown) {
  std::string first13;
  for (int n = 1; n <= 13; ++n) first13 += "task " + std::to_string(n) + "\r\n";
  const std::string after = "fourteen: a note kept by hand\r\nfifteen\r\n";
  HeadlessApp app;
  app.SetDataFile(first13 + after);
  app.Type("x").Type(keys::kDown).Type(keys::kF4);  // task 2 done
  app.Type(keys::kUp).Type(keys::kF1).Type("!").Type(keys::kEnter);
  app.Type(keys::kEscape);
  EXPECT_EQ(app.Run(), 0);
  std::string expected = "task 1!\r\n\r\n";
  for (int n = 3; n <= 13; ++n) expected += "task " + std::to_string(n) + "\r\n";
  EXPECT_EQ(app.DataFile(), expected + after);

  HeadlessApp next;  // the entries move up; the kept lines stay last
  next.SetDataFile(*app.DataFile());
  next.Type("x");
  ASSERT_EQ(next.Run(), std::nullopt);
  EXPECT_EQ(next.Row(19, 14, 8), "task 13 ");
  EXPECT_EQ(next.Row(20, 14, 59), std::string(59, ' '));  // not "fourteen"
  HeadlessApp last;
  last.SetDataFile(*app.DataFile());
  last.Type("x").Type(keys::kEscape);
  EXPECT_EQ(last.Run(), 0);
  std::string moved = "task 1!\r\n";
  for (int n = 3; n <= 13; ++n) moved += "task " + std::to_string(n) + "\r\n";
  EXPECT_EQ(last.DataFile(), moved + "\r\n" + after);
}

TEST(HostileInput, LastLineEndingInLfsLoadsBackTheSameAfterASave) {
  // Found by fuzzing: kept, those LFs ran into the CR LF after them, and the
  // next load read the rest of the file into this entry.
  for (const std::string file : {"x\n\r\x12y\r\n\x8a\n", "a\r\nb\n\n", "a\r\nb\n\r\n"}) {
    HeadlessApp app;
    app.SetDataFile(file);
    app.Type(keys::kEscape);
    EXPECT_EQ(app.Run(), 0);
    const std::string saved = *app.DataFile();
    HeadlessApp again;
    again.SetDataFile(saved);
    again.Type(keys::kEscape);
    EXPECT_EQ(again.Run(), 0);
    EXPECT_EQ(again.DataFile(), saved) << "from " << testing::PrintToString(file);
  }
}

TEST(HostileInput, ControlAndEscapeBytesSitInTheCellsAsCodes) {
  HeadlessApp app;
  const std::string line("\x1b[2J\0\x07", 6);
  app.SetDataFile(line + "\r\n");
  app.Type("x");
  EXPECT_EQ(app.Run(), std::nullopt);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(app.At(8, 14 + i).ch, static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]))
        << i;
}

TEST(HostileInput, NoCellCodeBecomesAControlCharacterOnTheTerminal) {
  // The terminal is sent only the glyph of each cell; were any glyph a
  // control character, a data file could retitle, clear or write the
  // clipboard of the user's terminal.
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(glyph >= 0x20 && !(glyph >= 0x7F && glyph <= 0x9F)) << "code " << code;
  }
}

// A command that meets a failure: the test binds it to F5, which the main
// loop traps but leaves unbound. The edit stands for the session's work.
void BindFailingCommand(HeadlessApp& app, int error_number,
                        const std::function<void()>& before = {}) {
  app.platform().traps().Bind(Trap::kF5, [&app, error_number, before] {
    app.app().session().store.SetEntry(1, "edited in this session");
    if (before) before();
    app.app().session().recovery.UntilDone([error_number] { throw PlatformError(error_number); });
  });
}

TEST(EndingOnAnError, TheEntriesAreSavedBeforeTheProgramEnds) {
  HeadlessApp app;  // no data file: the recovery runs and is spent
  BindFailingCommand(app, kOutOfPaper);
  app.Type("x").Type(keys::kF5);
  const std::optional<FatalError> fatal = app.RunToFatalError();
  ASSERT_TRUE(fatal) << "the program did not end on an error";
  EXPECT_EQ(fatal->error.number(), kOutOfPaper);
  EXPECT_FALSE(fatal->unsaved);
  EXPECT_EQ(app.DataFile(), "edited in this session\r\n" + CrLfs(12));
}

TEST(EndingOnAnError, ASaveThatFailsOnTheWayOutPutsTheEntriesBesideOrIsReported) {
  for (const int failures : {1, 2}) {  // the data file's write, then the one beside it
    HeadlessApp app;
    BindFailingCommand(app, kOutOfPaper,
                       [&app, failures] { app.files.FailReplaces(ENOSPC, failures); });
    app.Type("x").Type(keys::kF5);
    const std::optional<FatalError> fatal = app.RunToFatalError();
    ASSERT_TRUE(fatal) << "the program did not end on an error";
    EXPECT_EQ(fatal->error.number(), kOutOfPaper);
    EXPECT_EQ(app.DataFile(), CrLfs(13));  // as the recovery created it
    if (failures == 1) {
      EXPECT_FALSE(fatal->unsaved);
      EXPECT_EQ(app.files.Get("VEMO.DAT.vemo-unsaved"), "edited in this session\r\n" + CrLfs(12));
      EXPECT_NE(app.app().exit_note().find("written to VEMO.DAT.vemo-unsaved"), std::string::npos);
    } else {
      ASSERT_TRUE(fatal->unsaved);
      EXPECT_EQ(fatal->unsaved->number(), kDiskFull);
      EXPECT_FALSE(app.files.Exists("VEMO.DAT.vemo-unsaved"));
    }
  }
}

TEST(EndingOnAnError, AnotherProgramsChangeIsMergedWithTheEntriesAndSaved) {
  HeadlessApp app;
  app.SetDataFile("mine\r\n");
  app.files.AfterNextRead("VEMO.DAT", [](MemoryFileSystem& f) { f.Put("VEMO.DAT", "theirs\r\n"); });
  // An error that trying again cannot cure ends the program.
  app.platform().traps().Bind(Trap::kF5, [&app] {
    app.app().session().store.SetEntry(1, "edited in this session");
    app.app().session().recovery.UntilDone([] { throw PlatformError(kPathAccessError, "", true); });
  });
  app.Type("x").Type(keys::kF5);
  const std::optional<FatalError> fatal = app.RunToFatalError();
  ASSERT_TRUE(fatal) << "the program did not end on an error";
  EXPECT_FALSE(fatal->unsaved);
  // Both changed entry 1: ours stays in it, theirs goes to the next one.
  EXPECT_EQ(app.DataFile(), "edited in this session\r\ntheirs\r\n" + CrLfs(11));
  EXPECT_FALSE(app.files.Exists("VEMO.DAT.vemo-unsaved"));
}

TEST(EndingOnAnError, WhenTheSaveIsWhatFailedItIsNotTriedAgain) {
  HeadlessApp app;
  app.Type("x").Type(keys::kEscape);
  app.files.FailReplaces(ENOSPC, 1);  // the recovery's own save
  const std::optional<FatalError> fatal = app.RunToFatalError();
  ASSERT_TRUE(fatal) << "the program did not end on an error";
  EXPECT_EQ(fatal->error.number(), kDiskFull);
  EXPECT_TRUE(fatal->during_save());
  EXPECT_EQ(app.files.replaces(), 1);
}

}  // namespace
}  // namespace vemo
