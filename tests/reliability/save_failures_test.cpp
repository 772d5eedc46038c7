// How the atomic replace fails: never over something that is not a file,
// never over a read-only file, never as "file not found", always naming
// the file and its directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/errors.h"
#include "platform/posix/files/posix_file_system.h"
#include "support/as_other_user.h"
#include "support/platform_error_expect.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

class SaveFailuresTest : public testing::Test {
 protected:
  // Counts the names directly in the directory, so a temporary file left by a failed replace shows
  // as one too many.
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  TempDir temp_{"vemo-save"};
  std::string dir_ = temp_.path();
  std::string path_ = temp_ / "VEMO.DAT";
  PosixFileSystem files_;
};

TEST_F(SaveFailuresTest, DirectoryAndFifoAreNotReplaced) {
  fs::create_directory(path_);
  EXPECT_PLATFORM_ERROR(files_.ReplaceFile(path_, "new\r\n"), Lasting(kPathAccessError),
                        kAnyDetail);
  EXPECT_TRUE(fs::is_directory(path_));
  // The replace has left the directory empty, so a plain remove is enough to free the name for the
  // FIFO.
  fs::remove(path_);
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_PLATFORM_ERROR(files_.ReplaceFile(path_, "new\r\n"), kPathAccessError, kAnyDetail);
  EXPECT_TRUE(fs::is_fifo(path_));
  // Only the FIFO is there: neither attempt left a temporary file.
  EXPECT_EQ(Entries(), 1);
}

TEST_F(SaveFailuresTest, ReadOnlyFileIsKeptAndTheReportSaysWhere) {
  std::ofstream(path_, std::ios::binary) << "old\r\n";
  // The access call is made to fail and each other call gets 0, no fault. This way the refusal can
  // be tested as root too, whom the mode bits would not stop.
  files_.SetFaultHook([](std::string_view call) { return call == "access" ? EACCES : 0; });
  EXPECT_PLATFORM_ERROR(files_.ReplaceFile(path_, "new\r\n"), kPermissionDenied,
                        "cannot write VEMO.DAT in " + dir_ + ": Permission denied");
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
}

TEST_F(SaveFailuresTest, ReadOnlyFileAndReadOnlyDirectoryForAnOrdinaryUser) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  std::ofstream(path_, std::ios::binary) << "old\r\n";
  // Directory and file both go to nobody, so for the first run the directory is writable and a
  // rename over the file would succeed. Only a look at the file's own mode can refuse it.
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  const std::string path = path_;
  // Returns the failed check's message as text, or an empty string when the replace was refused as
  // expected. It captures its own copy of the path.
  const auto expect_denied = [path]() -> std::string {
    PosixFileSystem files;
    const testing::AssertionResult denied = CheckPlatformError(
        [&] { files.ReplaceFile(path, "new\r\n"); }, "the replace", kPermissionDenied, kAnyDetail);
    return denied ? std::string() : std::string(denied.message());
  };
  EXPECT_EQ(RunAsNobody(expect_denied), "") << "read-only file";
  // Now the other way round: the file may be written but no new file can be made beside it.
  ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(RunAsNobody(expect_denied), "") << "read-only directory";
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  // Still one name after both refusals.
  EXPECT_EQ(Entries(), 1);
}

TEST_F(SaveFailuresTest, DirectoryRemovedUnderTheProgramIsPathNotFoundNotAMissingFile) {
  // The directory is empty, so a plain remove takes it away.
  fs::remove(dir_);
  EXPECT_PLATFORM_ERROR(files_.ReplaceFile(path_, "new\r\n"), kPathNotFound, kAnyDetail);
  // Put back because temp_ still names this directory.
  fs::create_directory(dir_);
}

}  // namespace
}  // namespace vemo
