#include "platform/posix/files/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/errors.h"
#include "support/case_table.h"
#include "support/platform_error_expect.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  TempDir temp_{"vemo-fs"};
  std::string dir_ = temp_.path();
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, MissingFileIsError53) {
  EXPECT_PLATFORM_ERROR(files_.ReadFile(Path("VEMO.DAT")), 53, kAnyDetail);
}

TEST_F(PosixFileSystemTest, ReplaceWritesExactBytesAndKeepsPermissionBits) {
  const std::string path = Path("VEMO.DAT");
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  files_.ReplaceFile(path, std::string("a\r\n\0b\r\n", 7));
  EXPECT_EQ(ReadBytes(path), std::string("a\r\n\0b\r\n", 7));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);  // no temporary file left behind
}

TEST_F(PosixFileSystemTest, AFailureAtAnyStepLeavesTheOldFileWholeAndNoTemporary) {
  for (const char* call : {"open", "fstatat", "access", "openat", "mkstemp", "fchmod", "writev",
                           "fsync", "close", "rename"}) {
    const std::string path = Path("VEMO.DAT");
    WriteBytes(path, "the old tasks\r\n");
    files_.SetFaultHook([call](std::string_view c) { return c == call ? ENOSPC : 0; });
    EXPECT_PLATFORM_ERROR(files_.ReplaceFile(path, "new\r\n"), 61, kAnyDetail) << call;
    EXPECT_EQ(ReadBytes(path), "the old tasks\r\n") << call;
    EXPECT_EQ(Entries(), 1) << call;
  }
}

TEST_F(PosixFileSystemTest, AFailureAtAnyStepOfALoadIsReportedWithTheSystemsReason) {
  const std::string path = Path("VEMO.DAT");
  WriteBytes(path, "the tasks\r\n");
  for (const char* call : {"open", "fstat", "read"}) {
    files_.SetFaultHook([call](std::string_view c) { return c == call ? EIO : 0; });
    EXPECT_PLATFORM_ERROR(files_.ReadFile(path), kPathAccessError,
                          "cannot read VEMO.DAT in " + dir_ + ": Input/output error")
        << call;
  }
  files_.SetFaultHook({});
  EXPECT_EQ(files_.ReadFile(path), "the tasks\r\n");
}

TEST_F(PosixFileSystemTest, SymbolicLinkIsWrittenThroughToItsTarget) {
  fs::create_directory(Path("elsewhere"));
  const std::string target = Path("elsewhere/tasks.dat");
  WriteBytes(target, "old\r\n");
  fs::create_symlink("elsewhere/tasks.dat", Path("VEMO.DAT"));
  files_.ReplaceFile(Path("VEMO.DAT"), "new\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("VEMO.DAT")));
  EXPECT_EQ(ReadBytes(target), "new\r\n");
}

TEST_F(PosixFileSystemTest, DirectoryAndFifoAreRefusedWithoutBlocking) {
  fs::create_directory(Path("VEMO.DAT"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* name : {"VEMO.DAT", "fifo"}) {
    EXPECT_PLATFORM_ERROR(files_.ReadFile(Path(name)), 75, kAnyDetail) << name;
  }
}

TEST_F(PosixFileSystemTest, AFileLargerThanAnyTaskListIsRefusedBeforeItIsRead) {
  const std::string path = Path("VEMO.DAT");
  // Sparse: a hundred gigabytes that take no room, and no time to refuse.
  for (const off_t size : {off_t{PosixFileSystem::kMaxDataFileBytes + 1}, off_t{100} << 30}) {
    WriteBytes(path, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    EXPECT_PLATFORM_ERROR(
        files_.ReadFile(path), Lasting(kPathAccessError),
        "VEMO.DAT in " + dir_ +
            " is larger than 64 MB, far more than a task list; vemo does not load it")
        << size;
  }
}

// A witness that says what the test tells it.
class ToldWitness final : public WriteWitness {
 public:
  std::optional<std::uint64_t> MarkFor(int) override {
    ++marks_given;
    return gives_marks ? std::optional<std::uint64_t>(kMark) : std::nullopt;
  }
  bool QuietSince(std::uint64_t mark) override { return quiet && mark == kMark; }

  static constexpr std::uint64_t kMark = 7;
  bool gives_marks = true;
  bool quiet = true;
  int marks_given = 0;
};

// The file read to its end; the reading's sighting.
std::uint64_t ReadToTheEnd(FileSystem& files, const std::string& path) {
  const std::unique_ptr<FileReader> file = files.OpenFile(path);
  char piece[64];
  while (file->Read(piece, sizeof piece) != 0) {
  }
  return file->sighting();
}

// The file may go unread only when it is the very file the reading found,
// with the same size and times, and the witness heard of no write: either
// alone is not enough.
TEST_F(PosixFileSystemTest, UnchangedSinceNeedsTheSameFileAndAQuietWitness) {
  const std::string path = Path("VEMO.DAT");
  struct Case {
    const char* name;
    std::function<void(const std::string& path, ToldWitness& witness)> change;
    bool unchanged;
  };
  const Case cases[] = {
      {"nothing happened", [](const std::string&, ToldWitness&) {}, true},
      // Only the witness can tell this one: a write in place within the
      // same tick of the file's clock leaves the same size and times.
      {"the witness heard of a write", [](const std::string&, ToldWitness& w) { w.quiet = false; },
       false},
      {"no mark given for the reading", nullptr, false},
      {"renamed over, the same bytes",
       [](const std::string& p, ToldWitness&) {
         WriteBytes(p + ".new", "tasks\r\n");
         fs::rename(p + ".new", p);
       },
       false},
      {"written in place, its times given back",
       [](const std::string& p, ToldWitness&) {
         struct stat before {};
         ASSERT_EQ(stat(p.c_str(), &before), 0);
         WriteBytes(p, "taskS\r\n");
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       },
       false},
      {"grown", [](const std::string& p, ToldWitness&) { std::ofstream(p, std::ios::app) << "x"; },
       false},
      {"removed", [](const std::string& p, ToldWitness&) { fs::remove(p); }, false},
      {"saved here since",
       [this](const std::string& p, ToldWitness&) { files_.ReplaceFile(p, "tasks\r\n"); }, false},
      {"read again since: the older reading is not told",
       [this](const std::string& p, ToldWitness&) { ReadToTheEnd(files_, p); }, false},
  };
  ForEachCase(cases, [&](const Case& c) {
    fs::remove_all(path);
    WriteBytes(path, "tasks\r\n");
    files_ = PosixFileSystem();
    ToldWitness witness;
    witness.gives_marks = c.change != nullptr;
    files_.SetWriteWitness(path, &witness);
    const std::uint64_t sighting = ReadToTheEnd(files_, path);
    EXPECT_NE(sighting, 0u);
    if (c.change) c.change(path, witness);
    EXPECT_EQ(files_.UnchangedSince(path, sighting), c.unchanged);
  });

  // Another file is never marked; without a witness nothing is unchanged.
  WriteBytes(Path("OTHER"), "x\r\n");
  files_ = PosixFileSystem();
  ToldWitness witness;
  files_.SetWriteWitness(path, &witness);
  EXPECT_FALSE(files_.UnchangedSince(Path("OTHER"), ReadToTheEnd(files_, Path("OTHER"))));
  EXPECT_EQ(witness.marks_given, 0);
  PosixFileSystem unwitnessed;
  EXPECT_FALSE(unwitnessed.UnchangedSince(path, ReadToTheEnd(unwitnessed, path)));
  // A look that fails is a doubt.
  for (const char* call : {"open", "openat", "fstat", "fstatfs"}) {
    const std::uint64_t sighting = ReadToTheEnd(files_, path);
    files_.SetFaultHook([call](std::string_view named) { return named == call ? EIO : 0; });
    EXPECT_FALSE(files_.UnchangedSince(path, sighting)) << call;
    files_.SetFaultHook({});
    EXPECT_TRUE(files_.UnchangedSince(path, sighting)) << call;
  }
}

TEST_F(PosixFileSystemTest, ChangedOnDiskTellsAnotherProgramsWriteFromItsOwn) {
  const std::string path = Path("VEMO.DAT");
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
    bool changed;
  };
  const Case cases[] = {
      {"nothing done", [](const std::string&) {}, false},
      {"written in place, same size",
       [](const std::string& p) {
         struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
         WriteBytes(p, "tasks\r\n");
         ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       },
       true},
      {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app) << "more\r\n"; }, true},
      {"replaced by a rename",
       [](const std::string& p) {
         WriteBytes(p + ".new", "tasks\r\n");
         fs::rename(p + ".new", p);
       },
       true},
      {"removed", [](const std::string& p) { fs::remove(p); }, false},
      {"a directory now", [](const std::string& p) { fs::remove(p), fs::create_directory(p); },
       false},
  };
  ForEachCase(cases, [&](const Case& c) {
    fs::remove_all(path);
    WriteBytes(path, "tasks\r\n");
    PosixFileSystem files;
    EXPECT_FALSE(files.ChangedOnDisk(path)) << "never read";
    files.ReadFile(path);
    c.change(path);
    EXPECT_EQ(files.ChangedOnDisk(path), c.changed);
  });
  // Its own save is not a change; another write after it is.
  fs::remove_all(path);
  files_.ReplaceFile(path, "mine\r\n");
  EXPECT_FALSE(files_.ChangedOnDisk(path));
  std::ofstream(path, std::ios::app) << "theirs\r\n";
  EXPECT_TRUE(files_.ChangedOnDisk(path));
}

TEST_F(PosixFileSystemTest, ADirectoryRemovedAndMadeAgainIsSavedIntoAtTheSamePlace) {
  const std::string sub = Path("tasks");
  fs::create_directory(sub);
  WriteBytes(sub + "/VEMO.DAT", "old\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(sub);
  files_.ReadFile("VEMO.DAT");
  fs::remove_all(sub);  // the working directory is gone with it
  EXPECT_PLATFORM_ERROR(files_.ReplaceFile("VEMO.DAT", "new\r\n"), kPathNotFound, kAnyDetail)
      << "saved into a directory that is gone";
  fs::create_directory(sub);
  files_.ReplaceFile("VEMO.DAT", "new\r\n");
  EXPECT_EQ(files_.ReadFile("VEMO.DAT"), "new\r\n") << "read back from the new directory";
  fs::current_path(before);
  EXPECT_EQ(ReadBytes(sub + "/VEMO.DAT"), "new\r\n");
}

}  // namespace
}  // namespace vemo
