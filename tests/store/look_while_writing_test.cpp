// A large list's save looks for another program's change while the disk
// takes the new bytes: a change made then, by a writer that takes no write
// guard, is taken in as the look before a save takes it in, and the file is
// written again; none is written over.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/headless/memory_file_system.h"
#include "store/task_store.h"
#include "store/written_digest.h"
#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/headless_store.h"

namespace vemo {
namespace {

class LookWhileWritingTest : public testing::Test, protected HeadlessStore {};

TEST_F(LookWhileWritingTest, AChangeMadeWhileTheDiskTakesALargeSaveIsTakenInAndSavedAgain) {
  const std::string big(kBytesWorthAThread + 1000, 'L');
  const std::string file = big + "\r\nsecond\r\n";
  struct Case {
    const char* name;
    std::string edit;    // of row 2 here, before the save; empty for none
    std::string before;  // theirs before the save; empty for none
    std::string during;  // theirs while the disk takes it; empty: the file removed
    std::string saved;
    bool taken;
    bool merged;
    bool look_fails = false;  // the look at the file it replaces fails part-way
  };
  const Case cases[] = {
      {"nothing unsaved: theirs loaded", "", "", big + "\r\nsecond\r\nthird\r\n",
       big + "\r\nsecond\r\nthird\r\n" + CrLfs(10), true, false},
      {"an edit here: merged", "second, mine", "", big + "\r\nsecond\r\nthird\r\n",
       big + "\r\nsecond, mine\r\nthird\r\n" + CrLfs(10), true, true},
      {"the same row changed on both sides: theirs goes to a free row", "second, mine", "",
       big + "\r\nsecond, theirs\r\n", big + "\r\nsecond, mine\r\nsecond, theirs\r\n" + CrLfs(10),
       true, true},
      {"a change before the save and one while it is written", "second, mine",
       big + "\r\nsecond\r\nthird\r\n", big + "\r\nsecond\r\nthird\r\nfourth\r\n",
       big + "\r\nsecond, mine\r\nthird\r\nfourth\r\n" + CrLfs(9), true, true},
      {"the file removed: made again from the entries", "second, mine", "", "",
       big + "\r\nsecond, mine\r\n" + CrLfs(11), false, false},
      {"their file put while the look at the old one fails: merged", "second, mine", "",
       big + "\r\nsecond\r\nthird\r\n", big + "\r\nsecond, mine\r\nthird\r\n" + CrLfs(10), true,
       true, true},
  };
  ForEachCase(cases, [&](const Case& c) {
    files_.Put("VEMO.DAT", file);
    store_.LoadList();
    if (!c.edit.empty()) store_.SetEntry(2, c.edit);
    if (!c.before.empty()) files_.Put("VEMO.DAT", c.before);
    if (c.look_fails) files_.FailReadPartWay(EIO, big.size() / 2);
    files_.DuringNextWrite("VEMO.DAT", [&c](MemoryFileSystem& files) {
      if (c.during.empty())
        files.Remove("VEMO.DAT");
      else
        files.Put("VEMO.DAT", c.during);
    });
    const int watched = files_.watched_replaces();
    EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
    EXPECT_EQ(files_.watched_replaces(), watched + 1) << "the look made while writing";
    EXPECT_TRUE(files_.Get("VEMO.DAT") == c.saved);
    const TaskStore::OutsideChange change = store_.TakeSaveMerge();
    EXPECT_EQ(change.taken, c.taken);
    EXPECT_EQ(change.merged, c.merged);
    EXPECT_FALSE(store_.unsaved());
  });
}

// A list of short lines is looked at before it is written, with no thread
// and no watched replace: a change made right after that look is still
// taken in before the write.
TEST_F(LookWhileWritingTest, ASmallListIsLookedAtBeforeItIsWritten) {
  files_.Put("VEMO.DAT", "first\r\nsecond\r\n");
  store_.LoadList();
  store_.SetEntry(1, "first, mine");
  files_.AfterNextRead("VEMO.DAT", [](MemoryFileSystem& files) {
    files.Put("VEMO.DAT", "first\r\nsecond, theirs\r\n");
  });
  files_.Put("VEMO.DAT", "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(store_.SaveListOnce(), std::nullopt);
  EXPECT_EQ(files_.watched_replaces(), 0);
  EXPECT_TRUE(store_.TakeSaveMerge().merged);
  EXPECT_EQ(files_.Get("VEMO.DAT"), "first, mine\r\nsecond, theirs\r\n" + CrLfs(11));
}

// A failure of the replace, or of the look while the disk takes the bytes
// (thrown on the look's own thread, then on the saving one), is a failed
// save: the file and the entries stay as they were.
TEST_F(LookWhileWritingTest, AFailedLargeSaveLeavesTheFileAndTheEntries) {
  const std::string big(kBytesWorthAThread + 1000, 'L');
  const std::string file = big + "\r\nsecond\r\n";
  enum class Failing { kDiskFull, kMemory, kLookPartWay };
  struct Case {
    const char* name;
    Failing failing;
    int number;
  };
  const Case cases[] = {{"a full disk", Failing::kDiskFull, kDiskFull},
                        {"no memory", Failing::kMemory, kOutOfMemory},
                        {"the look's read part-way", Failing::kLookPartWay, kPathAccessError}};
  ForEachCase(cases, [&](const Case& c) {
    files_.Put("VEMO.DAT", file);
    store_.LoadList();
    store_.SetEntry(2, "second, mine");
    if (c.failing == Failing::kMemory) files_.RunOutOfMemoryInReplaces();
    if (c.failing == Failing::kDiskFull) files_.FailReplaces(ENOSPC);
    if (c.failing == Failing::kLookPartWay) files_.FailReadPartWay(EIO, big.size() / 2);
    const std::optional<PlatformError> failed = store_.SaveListOnce();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number(), c.number);
    EXPECT_TRUE(files_.Get("VEMO.DAT") == file);
    EXPECT_EQ(store_.Entry(2), "second, mine");
    EXPECT_TRUE(store_.unsaved());
  });
}

}  // namespace
}  // namespace vemo
