// A large list's save on the real files looks at the file it replaces while
// the disk takes the new bytes: another program's change made up to the
// rename is taken in and saved with the edit here, whatever shows it (the
// bytes alone, another file under the name, a new time of change, no file
// at all); a failure on the way is a failed save; and neither a temporary
// file nor a thread is left behind either way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/files/posix_file_system.h"
#include "store/written_digest.h"
#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/headless_store.h"
#include "support/open_descriptors.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

int RunningThreads() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

class LargeSaveLookTest : public testing::Test,
                          protected ListFileInTempDir,
                          protected HeadlessStoreOn<PosixFileSystem> {
 protected:
  LargeSaveLookTest()
      : ListFileInTempDir("vemo-large-save"), HeadlessStoreOn<PosixFileSystem>(file_) {}

  const std::string big_ = std::string(kBytesWorthAThread + 1000, 'L');
  const std::string old_ = big_ + "\r\nsecond\r\n";

  // Their bytes over the file's own (the same inode), with a time of
  // change a second later.
  void WriteWithANewTime(std::string_view bytes) const {
    struct stat before {};
    ASSERT_EQ(stat(file_.c_str(), &before), 0);
    WriteKeepingTheTime(file_, bytes);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
  }
  void RenameOver(std::string_view bytes) const {
    WriteBytes(file_ + ".theirs", bytes);
    ASSERT_EQ(std::rename((file_ + ".theirs").c_str(), file_.c_str()), 0);
  }

  // Loaded, row 1 edited here, then saved with `act` run once, at the first
  // call named `at` (once a call named `after` was made, where one is named),
  // which then fails with `fails` (0: it does not fail).
  std::optional<PlatformError> SaveActingAt(const char* at, const std::function<void()>& act,
                                            const char* after = nullptr, int fails = 0) {
    WriteBytes(file_, old_);
    files_.SetFaultHook({});
    store_.LoadList();
    store_.SetEntry(2, "second, mine");
    bool acted = false;
    bool past = after == nullptr;
    files_.SetFaultHook([&](std::string_view call) {
      if (!past) {
        past = call == after;
        return 0;
      }
      if (!acted && call == at) {
        acted = true;
        act();
        return fails;
      }
      return 0;
    });
    std::optional<PlatformError> failed = store_.SaveListOnce();
    files_.SetFaultHook({});
    return failed;
  }
};

TEST_F(LargeSaveLookTest, TheirChangeUpToTheRenameIsMergedWithTheEditHere) {
  // Theirs: row 1 one byte different, the same size; row 3 added.
  std::string same_size = old_;
  same_size[1000] = 'T';
  const std::string added = old_ + "third\r\n";
  std::string same_size_saved = big_ + "\r\nsecond, mine\r\n" + CrLfs(11);
  same_size_saved[1000] = 'T';
  const std::string added_saved = big_ + "\r\nsecond, mine\r\nthird\r\n" + CrLfs(10);
  struct Case {
    const char* name;
    const char* at;
    std::function<void()> theirs;
    std::string saved;
    bool taken;
    const char* after = nullptr;
    int fails = 0;
  };
  const Case cases[] = {
      {"the bytes alone, as the new ones are written", "writev",
       [&] { WriteKeepingTheTime(file_, same_size); }, same_size_saved, true},
      {"a new file renamed over it during the fsync", "fsync", [&] { RenameOver(added); },
       added_saved, true},
      {"written in place during the fsync, with a new time", "fsync",
       [&] { WriteWithANewTime(same_size); }, same_size_saved, true},
      {"removed during the fsync: made again", "fsync", [&] { std::remove(file_.c_str()); },
       big_ + "\r\nsecond, mine\r\n" + CrLfs(11), false},
      // The look's reads are told to the hook as its answer is taken: a
      // rename over the file then comes after the look is over, and only
      // the name's check right before the rename can see it.
      {"a new file renamed over it as the look's answer is taken", "read",
       [&] { RenameOver(added); }, added_saved, true, "fsync"},
      {"a new file renamed over it as the look at the old one fails", "read",
       [&] { RenameOver(added); }, added_saved, true, "fsync", EIO},
      // Their bytes written in place with the time of change put back: the
      // time of the status change tells.
      {"written in place as the look's answer is taken, the time put back", "read",
       [&] { WriteKeepingTheTime(file_, same_size); }, same_size_saved, true, "fsync"},
  };
  ForEachCase(cases, [&](const Case& c) {
    const int threads = RunningThreads();
    const int descriptors = OpenDescriptors();
    EXPECT_EQ(SaveActingAt(c.at, c.theirs, c.after, c.fails), std::nullopt);
    store_.FinishLastSave();
    EXPECT_TRUE(ReadBytes(file_) == c.saved);
    EXPECT_EQ(store_.TakeSaveMerge().taken, c.taken);
    EXPECT_FALSE(store_.unsaved());
    EXPECT_EQ(NamesIn(temp_.path()), std::vector<std::string>{"VEMO.DAT"});
    EXPECT_EQ(RunningThreads(), threads);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  });
}

// The file a save replaced is closed on a thread of its own after the
// rename: the next save waits for it, and so does FinishLastSave; after it
// no descriptor and no thread of the saves is left.
TEST_F(LargeSaveLookTest, TheReplacedFileIsLetGoOfOnceTheSaveIsOver) {
  WriteBytes(file_, old_);
  store_.LoadList();
  const int threads = RunningThreads();
  const int descriptors = OpenDescriptors();
  for (const char* edit : {"second, mine", "second, mine again"}) {
    store_.SetEntry(2, edit);
    EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
    EXPECT_TRUE(ReadBytes(file_) == big_ + "\r\n" + edit + "\r\n" + CrLfs(11));
  }
  store_.FinishLastSave();
  EXPECT_EQ(RunningThreads(), threads);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(NamesIn(temp_.path()), std::vector<std::string>{"VEMO.DAT"});
}

// The new file is read back while the disk takes it; after the rename only
// its status is looked at. What the read-back decides is as when it reads
// the file then: the entries are the ones written, unless a load of the file
// gives others (an entry with an LF of its own, loaded as the file holds
// it; another program's file put under the name right after the rename).
TEST_F(LargeSaveLookTest, TheReadBackBeforeTheRenameDecidesAsOneAfterIt) {
  const std::string theirs = big_ + "\r\ntheirs\r\n";
  struct Case {
    const char* name;
    std::string edit;  // of row 2
    bool theirs_after_the_rename;
    std::string row2;  // after the save
    bool read_after_the_rename;
  };
  const Case cases[] = {
      {"nothing else", "second, mine", false, "second, mine", false},
      {"an LF in an entry", "second\nthird", false, "second\nthird", true},
      {"their file under the name right after the rename", "second, mine", true, "theirs", true},
  };
  ForEachCase(cases, [&](const Case& c) {
    WriteBytes(file_, old_);
    files_.SetFaultHook({});
    store_.LoadList();
    store_.SetEntry(2, c.edit);
    bool renamed = false;
    bool put = false;
    int reads_after = 0;
    files_.SetFaultHook([&](std::string_view call) {
      if (renamed && call == "read") ++reads_after;
      // Theirs goes under the name at the first call after the rename.
      if (renamed && c.theirs_after_the_rename && !put) {
        put = true;
        RenameOver(theirs);
      }
      renamed = renamed || call == "rename";
      return 0;
    });
    EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
    files_.SetFaultHook({});
    EXPECT_EQ(store_.Entry(2), c.row2);
    EXPECT_EQ(store_.Entry(3), "");
    EXPECT_FALSE(store_.unsaved());
    EXPECT_EQ(reads_after > 0, c.read_after_the_rename);
    EXPECT_TRUE(ReadBytes(file_) ==
                (c.theirs_after_the_rename ? theirs : big_ + "\r\n" + c.edit + "\r\n" + CrLfs(11)));
  });
}

// A step that fails is a failed save that changes nothing; a descriptor
// of its own for the look that cannot be had leaves the save to the look
// before the write, and it goes through.
TEST_F(LargeSaveLookTest, AFailureOnTheWayLeavesTheFileTheEntriesAndNoThread) {
  struct Case {
    const char* name;
    const char* call;
    int err;
    bool saved;
  };
  const Case cases[] = {
      {"a full disk at the write", "writev", ENOSPC, false},
      {"the fsync", "fsync", EIO, false},
      {"the rename", "rename", EIO, false},
      {"no descriptor for the look", "dup", EMFILE, true},
  };
  ForEachCase(cases, [&](const Case& c) {
    WriteBytes(file_, old_);
    files_.SetFaultHook({});
    store_.LoadList();
    store_.SetEntry(2, "second, mine");
    const int threads = RunningThreads();
    const int descriptors = OpenDescriptors();
    bool failed_once = false;
    files_.SetFaultHook([&](std::string_view call) {
      if (failed_once || call != c.call) return 0;
      failed_once = true;
      return c.err;
    });
    const std::optional<PlatformError> failed = store_.SaveListOnce();
    files_.SetFaultHook({});
    EXPECT_TRUE(failed_once);
    EXPECT_EQ(failed.has_value(), !c.saved);
    EXPECT_TRUE(ReadBytes(file_) == (c.saved ? big_ + "\r\nsecond, mine\r\n" + CrLfs(11) : old_));
    EXPECT_EQ(store_.Entry(2), "second, mine");
    EXPECT_EQ(store_.unsaved(), !c.saved);
    EXPECT_EQ(NamesIn(temp_.path()), std::vector<std::string>{"VEMO.DAT"});
    EXPECT_EQ(RunningThreads(), threads);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  });
}

// A file with two names is written in place, after the look before the
// write: a change of its bytes alone is merged, and both names see the save.
TEST_F(LargeSaveLookTest, AFileWithTwoNamesIsLookedAtBeforeItIsWrittenInPlace) {
  WriteBytes(file_, old_);
  const std::string other = temp_.path() + "/other-name";
  ASSERT_EQ(link(file_.c_str(), other.c_str()), 0);
  store_.LoadList();
  store_.SetEntry(2, "second, mine");
  WriteKeepingTheTime(file_, old_ + "third\r\n");
  EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
  EXPECT_TRUE(store_.TakeSaveMerge().merged);
  const std::string saved = big_ + "\r\nsecond, mine\r\nthird\r\n" + CrLfs(10);
  EXPECT_TRUE(ReadBytes(file_) == saved);
  EXPECT_TRUE(ReadBytes(other) == saved);
}

}  // namespace
}  // namespace vemo
