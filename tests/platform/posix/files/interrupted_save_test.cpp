// A start after an in-place save that was cut off: every state such a save
// can leave the file in is brought back to the old bytes or the new ones,
// and the copy goes; a file written by something else since is left alone.
#include "platform/posix/files/interrupted_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/files/in_place_save.h"
#include "platform/posix/files/posix_file_system.h"
#include "platform/posix/files/save_copy_record.h"
#include "support/as_other_user.h"
#include "support/case_table.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// Bytes of this size, each block told apart from the other text's.
std::string Text(char letter, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += letter + std::to_string(i) + "\r\n";
  text.resize(size);
  return text;
}

class InterruptedSaveTest : public testing::Test {
 protected:
  // The copy a save from old_bytes to new_bytes made, for the file there.
  void LeaveCopy(const std::string& old_bytes, const std::string& new_bytes,
                 const std::string& name = "VEMO.DAT.vemo-copy-AbC123") {
    struct stat st {};
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    WriteBytes(temp_ / name,
               old_bytes + SaveCopyTrailer(old_bytes, new_bytes, st.st_dev, st.st_ino));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir temp_{"vemo-interrupted"};
  std::string file_ = temp_ / "VEMO.DAT";
};

TEST_F(InterruptedSaveTest, EveryStateACutSaveLeavesComesBackOldOrNewAndTheCopyGoes) {
  enum Expect { kOld, kNew };
  struct Case {
    const char* name;
    std::size_t old_size, new_size;
    std::size_t written;  // new bytes over the old ones when the save stopped
    bool cut;             // the length cut to the new one's
    Expect expect;
  };
  const std::size_t block = kSaveCopyBlock;
  const Case cases[] = {
      {"nothing written yet", 3 * block + 100, 2 * block + 10, 0, false, kOld},
      {"one block of a shorter file", 3 * block + 100, 2 * block + 10, block, false, kOld},
      {"all of a shorter file, not yet cut", 3 * block + 100, 2 * block + 10, 2 * block + 10, false,
       kNew},
      {"a shorter file written and cut", 3 * block + 100, 2 * block + 10, 2 * block + 10, true,
       kNew},
      {"a shorter small file, not yet cut", 300, 260, 260, false, kNew},
      {"one block of a longer file", block + 7, 3 * block + 5, block, false, kOld},
      {"two blocks of a longer file", block + 7, 3 * block + 5, 2 * block, false, kOld},
      {"all of a longer file", block + 7, 3 * block + 5, 3 * block + 5, false, kNew},
  };
  ForEachCase(cases, [&](const Case& c) {
    fs::remove_all(temp_.path());
    fs::create_directory(temp_.path());
    const std::string old_bytes = Text('o', c.old_size);
    const std::string new_bytes = Text('n', c.new_size);
    WriteBytes(file_, old_bytes);
    LeaveCopy(old_bytes, new_bytes);
    std::string left = new_bytes.substr(0, c.written);
    if (!c.cut && c.written < old_bytes.size()) left += old_bytes.substr(c.written);
    WriteBytes(file_, left);  // in place: the same inode
    const std::vector<std::string> told = RepairInterruptedSaves(file_);
    EXPECT_TRUE(ReadBytes(file_) == (c.expect == kOld ? old_bytes : new_bytes));
    EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"});
    // Only a file that was put back is worth a word.
    const bool put_back = c.expect == kOld && left != old_bytes;
    EXPECT_EQ(told.size(), put_back ? 1u : 0u);
  });
}

// A repair that cannot finish keeps the copy, and the user is told where
// the old entries are.
TEST_F(InterruptedSaveTest, ARepairThatFailsKeepsTheCopyAndSaysWhere) {
  struct Case {
    const char* call;
    std::size_t written;  // new bytes over the old ones when the save stopped
    const char* told;
  };
  const std::size_t block = kSaveCopyBlock;
  const std::string old_bytes = Text('o', 3 * block + 100);
  const std::string new_bytes = Text('n', 2 * block + 10);
  const char* const put_back =
      " was cut short by a save that did not finish and could not be put back";
  const Case cases[] = {
      {"write", block, put_back},
      {"ftruncate", block, put_back},
      {"fsync", block, put_back},
      {"ftruncate", new_bytes.size(), " could not be made whole after a save that did not finish"},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.call) + " after " + std::to_string(c.written);
    SCOPED_TRACE(label);
    fs::remove_all(temp_.path());
    fs::create_directory(temp_.path());
    WriteBytes(file_, old_bytes);
    LeaveCopy(old_bytes, new_bytes);
    const std::string left = new_bytes.substr(0, c.written) + old_bytes.substr(c.written);
    WriteBytes(file_, left);
    const std::vector<std::string> told = RepairInterruptedSaves(
        file_, [&c](std::string_view call) { return call == c.call ? EIO : 0; });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "VEMO.DAT in " + temp_.path() + c.told +
                           "; its old entries are kept in VEMO.DAT.vemo-copy-AbC123");
    EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "VEMO.DAT.vemo-copy-AbC123"}));
    RepairInterruptedSaves(file_);  // the next start, where the calls go through
    EXPECT_TRUE(ReadBytes(file_) == (c.written < new_bytes.size() ? old_bytes : new_bytes));
    EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"});
  }
}

// A directory that cannot be listed is no repair this time, and nothing
// is lost by it: the cut file and its copy stay for the next start.
TEST_F(InterruptedSaveTest, ADirectoryThatCannotBeListedLeavesTheCopyForTheNextStart) {
  const std::string old_bytes = Text('o', 3 * kSaveCopyBlock + 100);
  const std::string new_bytes = Text('n', 2 * kSaveCopyBlock + 10);
  for (const char* call : {"openat", "getdents64"}) {
    fs::remove_all(temp_.path());
    fs::create_directory(temp_.path());
    WriteBytes(file_, old_bytes);
    LeaveCopy(old_bytes, new_bytes);
    // Stopped after the first block of the new bytes.
    WriteBytes(file_, new_bytes.substr(0, kSaveCopyBlock) + old_bytes.substr(kSaveCopyBlock));
    EXPECT_TRUE(
        RepairInterruptedSaves(file_, [call](std::string_view c) { return c == call ? EIO : 0; })
            .empty())
        << call;
    EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "VEMO.DAT.vemo-copy-AbC123"})) << call;
    EXPECT_EQ(RepairInterruptedSaves(file_).size(), 1u) << call;
    EXPECT_TRUE(ReadBytes(file_) == old_bytes) << call;
    EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"}) << call;
  }
}

TEST_F(InterruptedSaveTest, AFileWrittenSinceIsLeftAloneAndACopyOfAnotherFileGoes) {
  const std::string old_bytes = Text('o', 500);
  WriteBytes(file_, old_bytes);
  LeaveCopy(old_bytes, Text('n', 400));
  WriteBytes(file_, "written by another save since\r\n");
  std::vector<std::string> told = RepairInterruptedSaves(file_);
  EXPECT_EQ(ReadBytes(file_), "written by another save since\r\n");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("VEMO.DAT.vemo-copy-AbC123"), std::string::npos) << told[0];
  EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "VEMO.DAT.vemo-copy-AbC123"}));

  WriteBytes(temp_ / "new", "a new file\r\n");  // made anew, by a save that renamed it
  fs::rename(temp_ / "new", file_);
  told = RepairInterruptedSaves(file_);
  EXPECT_EQ(ReadBytes(file_), "a new file\r\n");
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"});

  WriteBytes(temp_ / "VEMO.DAT.vemo-copy-Xyz789", "a copy cut off before its record");
  WriteBytes(temp_ / "VEMO.DAT.vemo-copy-notmine", "not a copy's name");
  EXPECT_TRUE(RepairInterruptedSaves(file_).empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "VEMO.DAT.vemo-copy-notmine"}));
}

// Root's save of another user's list, killed halfway: the copy is the
// list's owner's, whose own next start puts the list right.
TEST_F(InterruptedSaveTest, TheCopyOfAnotherUsersListIsTheirsAndTheirStartRepairsIt) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to own a file as another user";
  ASSERT_EQ(chown(temp_.path().c_str(), kNobody, kNobody), 0);
  const std::string old_bytes = Text('o', 5000);
  WriteBytes(file_, old_bytes);
  ASSERT_EQ(chown(file_.c_str(), kNobody, kNobody), 0);
  fs::create_hard_link(file_, temp_ / "second");  // saved in place
  PosixFileSystem files;
  files.ReadFile(file_);
  std::vector<std::string> copy_owners;
  files.SetFaultHook([&](std::string_view call) {
    if (call != "writev") return 0;  // the file's own write: the copy is made
    for (const auto& e : fs::directory_iterator(temp_.path())) {
      struct stat st {};
      if (e.path().filename().string().starts_with("VEMO.DAT.vemo-copy-") &&
          stat(e.path().c_str(), &st) == 0)
        copy_owners.push_back(std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 0777));
    }
    return 0;
  });
  files.ReplaceFile(file_, "new\r\n");
  EXPECT_EQ(copy_owners, std::vector<std::string>{std::to_string(kNobody) + " 384"});  // 0600

  // As a kill would leave it: the copy, and the new bytes over the old.
  const std::string new_bytes = Text('n', 2 * kSaveCopyBlock);
  WriteBytes(file_, old_bytes);
  LeaveCopy(old_bytes, new_bytes);
  ASSERT_EQ(chown((temp_ / "VEMO.DAT.vemo-copy-AbC123").c_str(), kNobody, kNobody), 0);
  WriteBytes(file_, new_bytes.substr(0, kSaveCopyBlock) + old_bytes.substr(kSaveCopyBlock));
  const std::string file = file_;
  EXPECT_EQ(RunAsNobody([&]() -> std::string {
              return RepairInterruptedSaves(file).size() == 1 ? "" : "no word of the repair";
            }),
            "");
  EXPECT_TRUE(ReadBytes(file_) == old_bytes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "second"}));
}

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

// The copy a real in-place save makes from new bytes in pieces, whose ends
// fall anywhere in a block (here a block ends inside a piece, and a piece
// inside a block): its record tells every state a kill during the save can
// leave the file in, so that the next start puts it right.
TEST_F(InterruptedSaveTest, TheCopyOfASaveFromPiecesRepairsEveryStateItCanLeave) {
  const std::size_t block = kSaveCopyBlock;
  const std::string old_bytes = Text('o', 3 * block + 100);
  const std::string new_bytes = Text('n', 2 * block + 3000);
  const std::string_view all(new_bytes);
  const BytePieces pieces = {all.substr(0, 1), all.substr(1, block - 2), all.substr(block - 1, 0),
                             all.substr(block - 1, block + 2), all.substr(2 * block + 1)};
  WriteBytes(file_, old_bytes);
  fs::create_hard_link(file_, temp_ / "second");  // saved in place
  PosixFileSystem files;
  files.ReadFile(file_);
  std::string copy_name;
  std::string copy;
  files.SetFaultHook([&](std::string_view call) {
    if (call != "writev" || !copy.empty()) return 0;  // the copy is made, the file not yet written
    for (const auto& e : fs::directory_iterator(temp_.path()))
      if (e.path().filename().string().starts_with("VEMO.DAT.vemo-copy-")) {
        copy_name = e.path().filename();
        copy = ReadBytes(e.path());
      }
    return 0;
  });
  files.ReplaceFile(file_, pieces);
  ASSERT_TRUE(ReadBytes(file_) == new_bytes);
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(copy.substr(0, old_bytes.size()) == old_bytes);

  struct Case {
    const char* name;
    std::size_t written;
    bool cut;
    bool all_new;
  };
  const Case cases[] = {
      // A kill stops a write at the end of a page, which is a block.
      {"nothing written", 0, false, false},
      {"a block, ending inside the fourth piece", block, false, false},
      {"two blocks, a byte before that piece's end", 2 * block, false, false},
      {"all, not yet cut", new_bytes.size(), false, true},
      {"all and cut", new_bytes.size(), true, true},
  };
  for (const Case& c : cases) {
    std::string left = new_bytes.substr(0, c.written);
    if (!c.cut) left += old_bytes.substr(c.written);
    WriteBytes(file_, left);
    WriteBytes(temp_ / copy_name, copy);
    RepairInterruptedSaves(file_);
    EXPECT_TRUE(ReadBytes(file_) == (c.all_new ? new_bytes : old_bytes)) << c.name;
    EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "second"})) << c.name;
  }
}

}  // namespace
}  // namespace vemo
