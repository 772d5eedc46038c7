// The whole program on the headless terminal but with the real files, in a
// temporary directory: odd things named VEMO.DAT, permissions, links and
// owners.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/app.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "platform/posix/files/posix_file_system.h"
#include "support/as_other_user.h"
#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// One run of the program in the current directory, on the real files.
struct RealFilesRun {
  // The members are declared in the order they need one another: the terminal takes the clock, the
  // platform refers to the five before it and the app to the platform. Destruction runs the other
  // way, so the app goes first.
  TestClock clock;
  HeadlessTerminal terminal{clock};
  PosixFileSystem files;
  ScriptedPrinter printer;
  KeyDecoder keys;
  Platform platform{terminal, clock, files, printer, keys};
  App app{platform};
  // Script time of the last key typed, in milliseconds. It is kept between calls of Run, so keys
  // typed after a first Run come later than the ones already served.
  std::int64_t next_ms = 0;

  // Schedules the bytes 50 ms after the previous ones and returns the run for chaining:
  // Type("x").Type("\x1b") puts x at 50 and Escape at 100.
  RealFilesRun& Type(std::string_view bytes) {
    next_ms += 50;
    terminal.TypeAt(next_ms, bytes);
    return *this;
  }
  // The exit status, or the error that ended the program; nothing when it
  // is still waiting for keys.
  struct Outcome {
    std::optional<int> status;
    std::optional<FatalError> fatal;
  };
  // Turns the three ways a run can stop into one Outcome. Running out of scripted keys leaves the
  // app as it was, so a test can look at the screen, type more and call Run again to go on.
  Outcome Run() {
    try {
      const int status = app.Run();
      // The error is asked for before the status is used, so a run that ended on an error reports
      // no status, whatever Run returned.
      if (app.fatal_error()) return {std::nullopt, app.fatal_error()};
      return {status, std::nullopt};
    } catch (const ScriptExhausted&) {
      return {};
    }
  }
};

class RealFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The old directory has to be read before the change. TearDown goes back to it before the
    // members are destroyed, so the process is no longer inside the directory when temp_ goes.
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(old_cwd_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // The iterator gives the names in no fixed order; sorting lets two listings be compared with
    // ==.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The directory belongs to nobody, with these permission bits.
  void GiveDirectoryToNobody(mode_t mode) {
    // Giving a directory to another user takes root, so the tests ask CanDropPrivileges before
    // they call this.
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(dir_.c_str(), mode), 0);
  }

  TempDir temp_{"vemo-real"};
  // Initialised from temp_, which therefore has to be declared above it.
  std::string dir_ = temp_.path();
  fs::path old_cwd_;
};

TEST_F(RealFilesTest, SomethingOtherThanAFileNamedVemoDatEndsAtStartUpUntouched) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and get the path as an
    // argument.
    void (*make)(const std::string& path);
    // What the error must say right after the directory's name. The link's case expects the words
    // for its target, not for a link.
    const char* report;
  };
  const Case cases[] = {
      {"directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
      {"link to a directory",
       [](const std::string& p) {
         fs::create_directory(p + ".d");
         fs::create_directory_symlink(p + ".d", p);
       },
       "is a directory"},
  };
  ForEachCase(cases, [&](const Case& c) {
    // The cases share one directory. remove_all on a link takes away the link and not what it
    // points to, so the target needs the removal on the next line.
    fs::remove_all(Path("VEMO.DAT"));
    fs::remove_all(Path("VEMO.DAT.d"));
    c.make(Path("VEMO.DAT"));
    // Listed after the odd thing is made, so it counts as present: one name, or two for the link
    // and its target.
    const auto before = Names();
    RealFilesRun run;
    // These keys would pass the title screen and quit, so a program that got past start-up ends
    // with a status and fails the next assertion instead of waiting.
    run.Type("x").Type("\x1b");
    const auto outcome = run.Run();
    ASSERT_TRUE(outcome.fatal) << "the program did not end on the error";
    EXPECT_EQ(outcome.fatal->error.number(), kPathAccessError);
    EXPECT_NE(outcome.fatal->error.detail().find("VEMO.DAT in " + dir_ + " " + c.report),
              std::string::npos)
        << outcome.fatal->error.detail();
    EXPECT_EQ(Names(), before) << "no file made, nothing replaced";
  });
}

TEST_F(RealFilesTest, MissingFileInAReadOnlyDirectoryEndsAtOnceNamingTheDirectory) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  // Readable and searchable but not writable. The run has to be as nobody, because permission bits
  // do not hold root back.
  GiveDirectoryToNobody(0555);
  const std::string dir = dir_;
  // The checks inside the callback report by returning text, and an empty string means that they
  // all held. The comparison then prints the reason when one did not.
  EXPECT_EQ(RunAsNobody([&]() -> std::string {
              RealFilesRun run;
              run.Type("x").Type("\x1b");
              const auto outcome = run.Run();
              if (!outcome.fatal) return "the program did not end";
              if (outcome.fatal->error.number() != kPermissionDenied)
                return outcome.fatal->error.what();
              if (outcome.fatal->error.detail().find("VEMO.DAT in " + dir) == std::string::npos)
                return "the report does not name the directory: " + outcome.fatal->error.detail();
              if (outcome.fatal->unsaved) return "a save was tried on the way out";
              return {};
            }),
            "");
  EXPECT_TRUE(Names().empty());
}

TEST_F(RealFilesTest, AFileThatCannotBeReadEndsTheProgramAndIsNeverSavedOver) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  WriteBytes(Path("VEMO.DAT"), "secret\r\n");
  // Root still owns the file and mode 0 lets no ordinary user open it, while root can read it for
  // the check at the end.
  ASSERT_EQ(chmod(Path("VEMO.DAT").c_str(), 0), 0);
  GiveDirectoryToNobody(0755);  // nobody could replace the file by renaming
  EXPECT_EQ(RunAsNobody([]() -> std::string {
              RealFilesRun run;
              run.Type("x").Type("\x1b");
              const auto outcome = run.Run();
              if (!outcome.fatal) return "the program did not end";
              if (outcome.fatal->error.number() != kPermissionDenied)
                return outcome.fatal->error.what();
              return {};
            }),
            "");
  EXPECT_EQ(ReadBytes(Path("VEMO.DAT")), "secret\r\n");
  // No temporary file may be left beside it either.
  EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"});
}

TEST_F(RealFilesTest, SymbolicLinkToAFileElsewhereIsReadAndWrittenThrough) {
  fs::create_directory(Path("elsewhere"));
  WriteBytes(Path("elsewhere/tasks"), "one\r\n\r\ntwo\r\n");
  // A relative target is resolved from the directory the link is in, so this leads to the file
  // made above.
  fs::create_symlink("elsewhere/tasks", Path("VEMO.DAT"));
  RealFilesRun run;
  run.Type("x").Type("\x1b");
  EXPECT_EQ(run.Run().status, 0);
  // A rename onto the link's own name would have put an ordinary file in its place.
  EXPECT_TRUE(fs::is_symlink(Path("VEMO.DAT")));
  // The empty line between the entries is dropped at the load, so two entries and 11 empty rows
  // make the 13 lines.
  EXPECT_EQ(ReadBytes(Path("elsewhere/tasks")), "one\r\ntwo\r\n" + CrLfs(11));
}

TEST_F(RealFilesTest, ADirectoryRemovedAndMadeAgainIsSavedIntoAndReadBackFromThere) {
  WriteBytes(Path("VEMO.DAT"), "old\r\n");
  RealFilesRun run;
  run.Type("x");
  // Neither a status nor an error: the program is waiting on the main screen with the file loaded.
  EXPECT_FALSE(run.Run().status);
  fs::remove_all(dir_);  // the working directory with it
  // The same path but a new directory. The process's working directory is still the removed one,
  // so a name relative to it would not lead here.
  fs::create_directory(dir_);
  run.Type("\x1b");
  const auto outcome = run.Run();
  // The message is evaluated only when the expectation fails, which is when fatal holds a value.
  EXPECT_FALSE(outcome.fatal) << outcome.fatal->error.what();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(ReadBytes(Path("VEMO.DAT")), "old\r\n" + CrLfs(12));
}

TEST_F(RealFilesTest, AnotherUsersFileIsSavedWithItsOwnerAndModeKept) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to own a file as another user";
  WriteBytes(Path("VEMO.DAT"), "theirs\r\n");
  ASSERT_EQ(chown(Path("VEMO.DAT").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(Path("VEMO.DAT").c_str(), 0644), 0);
  // This run is root's, so a replacement file would belong to root unless the save gave it the old
  // owner.
  RealFilesRun run;
  run.Type("x").Type("\x1b");
  EXPECT_EQ(run.Run().status, 0);
  struct stat st {};
  ASSERT_EQ(stat(Path("VEMO.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  // The mask drops the file type and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadBytes(Path("VEMO.DAT")), "theirs\r\n" + CrLfs(12));
}

TEST_F(RealFilesTest, CodePage437TextIsKeptByteForByteAndShownAsItsGlyphs) {
  // Box drawing, accented letters and the rest of the upper half of code
  // page 437, in a file with CR LF line ends.
  std::string line;
  // 127 characters, 0x80 to 0xFE. The counter is an int because a char may be signed and could not
  // hold these values.
  for (int b = 0x80; b <= 0xFE; ++b) line += static_cast<char>(b);
  // Two entries and 11 empty lines are already the full 13, so a save that changes no byte gives
  // back exactly this text.
  const std::string file = "Caf\x82 \xC9\xCD\xBB\r\n" + line + "\r\n" + CrLfs(11);
  WriteBytes(Path("VEMO.DAT"), file);
  RealFilesRun run;
  run.Type("x");
  EXPECT_FALSE(run.Run().status);
  // Entry 1 is on row 8 and its text starts at column 14.
  EXPECT_EQ(RowText(run.platform.grid(), 8, 14, 8), "Caf\x82 \xC9\xCD\xBB");
  EXPECT_EQ(run.platform.grid().At(9, 14).ch, 0x80);
  run.Type("\x1b");
  EXPECT_EQ(run.Run().status, 0);
  EXPECT_EQ(ReadBytes(Path("VEMO.DAT")), file);
}

TEST_F(RealFilesTest, TenMegabyteLineLoadsShowsCutAtTheFieldAndSavesBackWhole) {
  const std::string huge(std::size_t{10} * 1024 * 1024, 'x');
  const std::string file = huge + "\r\nsecond\r\n" + CrLfs(11);
  WriteBytes(Path("VEMO.DAT"), file);
  RealFilesRun run;
  run.Type("x");
  EXPECT_FALSE(run.Run().status);
  // The 61 cells are columns 14 to 74: 58 characters of text, the cut mark in column 72, a blank
  // and the window's right frame.
  EXPECT_EQ(RowText(run.platform.grid(), 8, 14, 61), std::string(58, 'x') + "\x10 \xBA");
  EXPECT_EQ(RowText(run.platform.grid(), 9, 14, 6), "second");  // not overrun
  run.Type("\x1b");
  EXPECT_EQ(run.Run().status, 0);
  // Compared inside EXPECT_TRUE so that a failure does not print ten megabytes.
  EXPECT_TRUE(ReadBytes(Path("VEMO.DAT")) == file);
}

}  // namespace
}  // namespace vemo
