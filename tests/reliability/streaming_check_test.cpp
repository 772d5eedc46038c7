// The store on the real files: a save's look for another program's change
// and its read-back read the file a piece at a time, and tell a change by
// the bytes, also one the file's times cannot show; a read that fails
// part-way loses no entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/posix/files/posix_file_system.h"
#include "support/headless_app.h"
#include "support/headless_store.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

class StreamingCheckTest : public testing::Test,
                           protected ListFileInTempDir,
                           protected HeadlessStoreOn<PosixFileSystem> {
 protected:
  StreamingCheckTest()
      : ListFileInTempDir("vemo-streaming"), HeadlessStoreOn<PosixFileSystem>(file_) {}
};

TEST_F(StreamingCheckTest, AChangeTheFilesTimesCannotShowIsToldByItsBytes) {
  const std::string large(300000, 'L');
  const std::string mine = "mine\r\n" + large + "\r\n" + CrLfs(11);
  std::string theirs = mine;
  theirs[100000] = 'T';  // in the large line, the same length
  WriteBytes(file_, mine);
  store_.LoadList();

  WriteKeepingTheTime(file_, mine);  // the same bytes again
  EXPECT_FALSE(store_.TakeOutsideChange().taken);
  WriteKeepingTheTime(file_, theirs);
  ASSERT_FALSE(files_.ChangedOnDisk(file_)) << "the file's times and size still tell nothing";
  EXPECT_TRUE(store_.TakeOutsideChange().taken);
  EXPECT_EQ(store_.Entry(2), theirs.substr(6, large.size()));

  // Told by the save's own look, and merged with an edit here.
  store_.SetEntry(1, "mine, edited");
  WriteKeepingTheTime(file_, mine);
  store_.SaveList();
  EXPECT_TRUE(store_.TakeSaveMerge().taken);
  EXPECT_TRUE(ReadBytes(file_) == "mine, edited\r\n" + large + "\r\n" + CrLfs(11));
}

// The look at the file the save replaces, made while the disk takes the
// new bytes, fails part-way: the save fails, the file and the entries stay
// as they were and no temporary file is left. The read-back after the
// rename (the new file could not be read back before it: no descriptor of
// its own) fails part-way: it is tried again, and the entries are the
// ones saved.
TEST_F(StreamingCheckTest, AReadThatFailsPartWayLosesNothing) {
  const std::string large(2000000, 'L');  // more than one piece
  const std::string old = "first\r\n" + large + "\r\n" + CrLfs(11);
  const std::string saved = "first, edited\r\n" + large + "\r\n" + CrLfs(11);
  enum class Step { kLook, kReadBack };
  struct Case {
    const char* name;
    Step failing;  // whose second read fails
    bool saved;
  };
  const Case cases[] = {{"the look's second read", Step::kLook, false},
                        {"the read-back's second read", Step::kReadBack, true}};
  for (const Case& c : cases) {
    WriteBytes(file_, old);
    files_.SetFaultHook({});
    store_.LoadList();
    store_.SetEntry(1, "first, edited");
    int reads = 0;
    int dups = 0;
    bool written = false;
    bool renamed = false;
    files_.SetFaultHook([&](std::string_view call) {
      written = written || call == "writev";
      renamed = renamed || call == "rename";
      // The first is the old file's, the second the new one's.
      if (call == "dup" && ++dups == 2 && c.failing == Step::kReadBack) return EMFILE;
      const bool counted = c.failing == Step::kLook ? written && !renamed : renamed;
      if (call != "read" || !counted) return 0;
      return ++reads == 2 ? EIO : 0;
    });
    const std::optional<PlatformError> failed = store_.SaveListOnce();
    files_.SetFaultHook({});
    EXPECT_EQ(failed.has_value(), !c.saved) << c.name;
    EXPECT_TRUE(ReadBytes(file_) == (c.saved ? saved : old)) << c.name;
    EXPECT_EQ(store_.Entry(1), "first, edited") << c.name;
    EXPECT_TRUE(store_.Entry(2) == large) << c.name;
    EXPECT_EQ(store_.unsaved(), !c.saved) << c.name;
    EXPECT_EQ(NamesIn(temp_.path()), std::vector<std::string>{"VEMO.DAT"}) << c.name;
  }
}

// Another program's stores through a shared mapping of the file raise no
// file event, and on a page already dirty change neither its size nor its
// times: the save still reads the file, and merges them with the edit here.
TEST_F(StreamingCheckTest, AChangeThroughASharedMappingIsMergedAtTheSave) {
  const std::string large(300000, 'L');
  const std::string mine = "mine\r\n" + large + "\r\n" + CrLfs(11);
  WriteBytes(file_, mine);
  const int fd = open(file_.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* const mapped = mmap(nullptr, mine.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  char* const bytes = static_cast<char*>(mapped);
  bytes[100001] = 'L';  // the page dirtied before the load, with the same byte
  store_.LoadList();
  store_.SetEntry(1, "mine, edited");
  bytes[100000] = 'T';
  EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
  munmap(mapped, mine.size());
  EXPECT_TRUE(store_.TakeSaveMerge().taken);
  std::string theirs = mine;
  theirs[100000] = 'T';
  EXPECT_TRUE(ReadBytes(file_) == "mine, edited\r\n" + theirs.substr(6));
}

}  // namespace
}  // namespace vemo
