/*
 * Runs the POSIX file system against real files in a temporary directory that the fixture makes
 * for each test. Failures come back as PlatformError, and the tests check its number: 53 for a
 * missing file, 61 when a step runs out of space, 75 for something that is not a regular file. The
 * replacement tests also look at what is left on disk, so a damaged target or a stray temporary
 * file shows up.
 */
#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/errors.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  TempDir temp_{"vemo-fs"};
  // Initialised from temp_, so it has to stay declared after it.
  std::string dir_ = temp_.path();
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, MissingFileIsError53) {
  try {
    files_.ReadFile(Path("VEMO.DAT"));
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), 53);
  }
}

TEST_F(PosixFileSystemTest, ReplaceWritesExactBytesAndKeepsPermissionBits) {
  const std::string path = Path("VEMO.DAT");
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // The explicit length 7 keeps the embedded NUL and what follows it; without it the string would
  // end after the first line.
  files_.ReplaceFile(path, std::string("a\r\n\0b\r\n", 7));
  EXPECT_EQ(ReadBytes(path), std::string("a\r\n\0b\r\n", 7));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);  // no temporary file left behind
}

TEST_F(PosixFileSystemTest, AFailureAtAnyStepLeavesTheOldFileWholeAndNoTemporary) {
  for (const char* call : {"mkstemp", "fchmod", "write", "fsync", "close", "rename"}) {
    const std::string path = Path("VEMO.DAT");
    WriteBytes(path, "the old tasks\r\n");
    // Fails just the named call, with ENOSPC. Each round installs a new hook, so one step fails at
    // a time.
    files_.SetFaultHook([call](std::string_view c) { return c == call ? ENOSPC : 0; });
    try {
      files_.ReplaceFile(path, "new\r\n");
      ADD_FAILURE() << call << " did not fail";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.number(), 61) << call;
    }
    EXPECT_EQ(ReadBytes(path), "the old tasks\r\n") << call;
    EXPECT_EQ(Entries(), 1) << call;
  }
}

TEST_F(PosixFileSystemTest, SymbolicLinkIsWrittenThroughToItsTarget) {
  fs::create_directory(Path("elsewhere"));
  const std::string target = Path("elsewhere/tasks.dat");
  WriteBytes(target, "old\r\n");
  // The link text is relative, so it resolves against the link's own directory, not the working
  // directory of the test.
  fs::create_symlink("elsewhere/tasks.dat", Path("VEMO.DAT"));
  files_.ReplaceFile(Path("VEMO.DAT"), "new\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("VEMO.DAT")));
  EXPECT_EQ(ReadBytes(target), "new\r\n");
}

TEST_F(PosixFileSystemTest, DirectoryAndFifoAreRefusedWithoutBlocking) {
  fs::create_directory(Path("VEMO.DAT"));
  // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const char* name : {"VEMO.DAT", "fifo"}) {
    try {
      files_.ReadFile(Path(name));
      ADD_FAILURE() << name;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.number(), 75) << name;
    }
  }
}

}  // namespace
}  // namespace vemo
