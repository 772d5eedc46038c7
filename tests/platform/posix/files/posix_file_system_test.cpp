/*
 * Runs loads, saves and the changed-on-disk check of PosixFileSystem against real files in a
 * temporary directory made for each test. Failures come in two ways: a fault hook that returns an
 * errno for one named system call, or a path put into an awkward state first, such as a link, a
 * fifo or an oversized file. Tests then check both the error the caller gets and what is left on
 * disk. The change check depends on call order, since it compares the file with what the same
 * object last read or saved.
 */
#include "platform/posix/files/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  // Members are initialised in declaration order and dir_ is copied from temp_, so temp_ has to
  // stay first.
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
  // The length is given because the text holds a NUL: 7 counts a, CR, LF, NUL, b, CR, LF, while
  // without it the string would end after 3 bytes.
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
    // The hook fails just the named call, with ENOSPC, which is expected to surface as error 61.
    // WriteBytes does not go through files_, so the old file can be laid down while the hook of
    // the previous pass is still set.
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
  // An empty hook lets the calls through again, which shows that the three failed loads left the
  // object usable.
  files_.SetFaultHook({});
  EXPECT_EQ(files_.ReadFile(path), "the tasks\r\n");
}

TEST_F(PosixFileSystemTest, SymbolicLinkIsWrittenThroughToItsTarget) {
  fs::create_directory(Path("elsewhere"));
  const std::string target = Path("elsewhere/tasks.dat");
  WriteBytes(target, "old\r\n");
  // The link's text is relative, so it resolves from the directory holding the link, not from the
  // working directory.
  fs::create_symlink("elsewhere/tasks.dat", Path("VEMO.DAT"));
  files_.ReplaceFile(Path("VEMO.DAT"), "new\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("VEMO.DAT")));
  EXPECT_EQ(ReadBytes(target), "new\r\n");
}

TEST_F(PosixFileSystemTest, DirectoryAndFifoAreRefusedWithoutBlocking) {
  fs::create_directory(Path("VEMO.DAT"));
  // Nobody opens this fifo for writing, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* name : {"VEMO.DAT", "fifo"}) {
    EXPECT_PLATFORM_ERROR(files_.ReadFile(Path(name)), 75, kAnyDetail) << name;
  }
}

TEST_F(PosixFileSystemTest, AFileLargerThanAnyTaskListIsRefusedBeforeItIsRead) {
  const std::string path = Path("VEMO.DAT");
  // Sparse: a hundred gigabytes that take no room, and no time to refuse.
  for (const off_t size : {off_t{PosixFileSystem::kMaxDataFileBytes + 1}, off_t{100} << 30}) {
    // truncate lengthens the empty file without writing data. The sizes are one byte over the
    // limit, for the exact boundary, and 100 * 2^30 bytes.
    WriteBytes(path, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    EXPECT_PLATFORM_ERROR(
        files_.ReadFile(path), Lasting(kPathAccessError),
        "VEMO.DAT in " + dir_ +
            " is larger than 64 MB, far more than a task list; vemo does not load it")
        << size;
  }
}

TEST_F(PosixFileSystemTest, ChangedOnDiskTellsAnotherProgramsWriteFromItsOwn) {
  const std::string path = Path("VEMO.DAT");
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and get the path as their
    // argument.
    void (*change)(const std::string& path);
    bool changed;
  };
  const Case cases[] = {
      {"nothing done", [](const std::string&) {}, false},
      {"written in place, same size",
       [](const std::string& p) {
         // The bytes, size and inode stay the same here, and two quick writes could share a
         // timestamp. Setting the modification time to second 1000000, with the access time left
         // as it is, makes the difference certain.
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
    // The case before may have left a file, a directory or nothing at all; remove_all copes with
    // each.
    fs::remove_all(path);
    WriteBytes(path, "tasks\r\n");
    // A new object per case, because files_ would carry over what it remembers from earlier cases.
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
  // This is a new directory under the old name; the process still stands in the removed one, where
  // a plain relative open finds nothing. The save has to reach the file by the place remembered
  // from before.
  fs::create_directory(sub);
  files_.ReplaceFile("VEMO.DAT", "new\r\n");
  EXPECT_EQ(files_.ReadFile("VEMO.DAT"), "new\r\n") << "read back from the new directory";
  // Put back before temp_ is destroyed, as the working directory belongs to the whole process and
  // later tests would inherit it.
  fs::current_path(before);
  EXPECT_EQ(ReadBytes(sub + "/VEMO.DAT"), "new\r\n");
}

}  // namespace
}  // namespace vemo
