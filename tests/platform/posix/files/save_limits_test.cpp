// A save under the limits a real disk imposes: a file-size limit that lets
// all but the last byte through (as a quota or a nearly full disk does), and
// the permission bits beyond rwx that a replaced file must keep.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/posix/files/posix_file_system.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

// Lowers this process's file-size limit for the scope; a write past it is
// then cut short and the next one fails with EFBIG instead of killing us.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
  bool ok_ = false;
};

TEST(SaveLimits, AWriteCutShortByTheFileSizeLimitIsAFailedSaveThatKeepsTheOldFile) {
  TempDir dir("vemo-limits");
  const std::string path = dir.path() + "/VEMO.DAT";
  WriteBytes(path, "old\r\n");
  const std::string entries = "one\r\ntwo\r\nthree\r\n" + std::string(20, 'x') + "\r\n";
  PosixFileSystem files;
  {
    FileSizeLimit limit(entries.size() - 1);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(files.ReplaceFile(path, entries), PlatformError);
  }
  EXPECT_EQ(ReadBytes(path), "old\r\n");
  files.ReplaceFile(path, entries);  // with room again the same save goes through
  EXPECT_EQ(ReadBytes(path), entries);
}

// The kernel cuts each write short at the file-size limit the test moves
// on before every call: in a piece, at a piece's end, in the large piece,
// a byte before the end. Each save, by rename and in place (a file with two
// names), and the entries kept beside the file when it cannot take them,
// goes on from the byte it stopped at and writes every piece whole.
TEST(SaveLimits, AWriteCutShortAnywhereInAPieceGoesOnFromTheByteItStoppedAt) {
  const std::string large(70000, 'L');
  const BytePieces pieces = {"one", "\r\n", "", large, "\r\n", "the tail\r\n"};
  const std::string whole = "one\r\n" + large + "\r\nthe tail\r\n";
  const std::vector<rlim_t> cuts = {2, 5, 40000, whole.size() - 1};
  enum class Way { kByRename, kInPlace, kBeside };
  for (const Way way : {Way::kByRename, Way::kInPlace, Way::kBeside}) {
    const char* const how = way == Way::kByRename  ? "by rename"
                            : way == Way::kInPlace ? "in place"
                                                   : "beside the file";
    TempDir dir("vemo-limits");
    const std::string path = dir.path() + "/VEMO.DAT";
    WriteBytes(path, std::string(100, 'o'));
    if (way == Way::kInPlace) {
      ASSERT_EQ(link(path.c_str(), (dir.path() + "/second").c_str()), 0);
    }
    PosixFileSystem files;
    files.ReadFile(path);
    std::size_t calls = 0;
    {
      FileSizeLimit limit(RLIM_INFINITY);
      ASSERT_TRUE(limit.ok());
      files.SetFaultHook([&](std::string_view call) {
        if (call != "writev") return 0;
        rlimit moved{};
        getrlimit(RLIMIT_FSIZE, &moved);
        moved.rlim_cur = calls < cuts.size() ? cuts[calls] : moved.rlim_max;
        ++calls;
        return setrlimit(RLIMIT_FSIZE, &moved) == 0 ? 0 : EPERM;
      });
      if (way == Way::kBeside)
        EXPECT_EQ(files.KeepElsewhere(path, pieces), path + ".vemo-unsaved") << how;
      else
        files.ReplaceFile(path, pieces);
    }
    EXPECT_TRUE(ReadBytes(way == Way::kBeside ? path + ".vemo-unsaved" : path) == whole) << how;
    EXPECT_EQ(calls, cuts.size() + 1) << how;
  }
}

TEST(SaveLimits, AReplacedFileKeepsItsSetGroupIdAndStickyBits) {
  TempDir dir("vemo-limits");
  const std::string path = dir.path() + "/VEMO.DAT";
  WriteBytes(path, "old\r\n");
  for (const mode_t mode : {mode_t{02640}, mode_t{01600}, mode_t{0604}}) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    PosixFileSystem files;
    files.ReplaceFile(path, "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
}

}  // namespace
}  // namespace vemo
