// What a save keeps of the file it replaces, on the real files: owner and
// group (the group alone when another user saves), mode, ACLs and extended
// attributes, and every hard link. The other users are real ("nobody").
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/posix/files/posix_file_system.h"
#include "support/as_other_user.h"
#include "support/case_table.h"
#include "support/platform_error_expect.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// Every extended attribute of the file (system.posix_acl_access included).
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::vector<char> names(65536);
  const ssize_t size = listxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    const std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    std::vector<char> value(65536);
    const ssize_t n = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    attributes[name] = std::string(value.data(), static_cast<std::size_t>(n > 0 ? n : 0));
  }
  return attributes;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

class DataFileAttributesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chmod(dir_.c_str(), 0755), 0); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir temp_{"vemo-attrs"};
  std::string dir_ = temp_.path();
  std::string file_ = dir_ + "/VEMO.DAT";
  PosixFileSystem files_;
};

TEST_F(DataFileAttributesTest, AclAndExtendedAttributesAreKept) {
  WriteBytes(file_, "shared\r\n");
  if (setxattr(file_.c_str(), "user.project", "garden", 6, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user extended attributes: " << std::strerror(errno);
  const std::string setfacl = "setfacl -m u:nobody:rw,m::rw " + file_ + " 2>&1";
  if (std::system(setfacl.c_str()) != 0)
    GTEST_SKIP() << "setfacl (package acl) cannot set an ACL here";
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);  // the mask narrows nobody's rw to r
  const auto before = Attributes(file_);
  ASSERT_TRUE(before.count("system.posix_acl_access"));
  files_.ReplaceFile(file_, "saved\r\n");
  EXPECT_EQ(ReadBytes(file_), "saved\r\n");
  EXPECT_EQ(Attributes(file_), before);
  EXPECT_EQ(StatOf(file_).st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"});
}

TEST_F(DataFileAttributesTest, AnotherUsersSaveKeepsTheGroupAndWhatCannotBeGivenIsSavedInPlace) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);  // nobody may make files here
  struct Case {
    const char* name;
    unsigned group;
    bool same_inode;  // saved in place
  };
  // nobody's group is nogroup (65534): that group can be given to a new
  // file; root's cannot, so that file is written in place.
  const Case cases[] = {{"the user's group", kNobody, false}, {"a group not the user's", 0, true}};
  ForEachCase(cases, [&](const Case& c) {
    WriteBytes(file_, "theirs\r\n");
    ASSERT_EQ(chown(file_.c_str(), 0, c.group), 0);
    ASSERT_EQ(chmod(file_.c_str(), 0666), 0);
    const ino_t inode = StatOf(file_).st_ino;
    const std::string file = file_;
    EXPECT_EQ(RunAsNobody([&]() -> std::string {
                PosixFileSystem files;
                files.ReadFile(file);
                files.ReplaceFile(file, "saved\r\n");
                return {};
              }),
              "");
    const struct stat st = StatOf(file_);
    EXPECT_EQ(ReadBytes(file_), "saved\r\n");
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_ino == inode, c.same_inode);
    EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"});
  });
}

// An attribute the new file cannot take for want of room fails the save,
// since a save in place would need room as well; one it may not take (no
// support, no permission) sends the save in place, which keeps it.
TEST_F(DataFileAttributesTest, AnAttributeThatCannotBeCopiedFailsTheSaveOrSavesInPlace) {
  struct Case {
    int err;
    int number;  // 0: saved in place
  };
  const Case cases[] = {
      {ENOSPC, kDiskFull}, {EDQUOT, kDiskFull}, {EIO, kPathAccessError}, {ENOTSUP, 0}, {EPERM, 0}};
  ForEachCase(cases, [&](const Case& c) {
    const std::string label = std::strerror(c.err);
    SCOPED_TRACE(label);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteBytes(file_, "the old tasks\r\n");
    if (setxattr(file_.c_str(), "user.project", "garden", 6, 0) != 0)
      GTEST_SKIP() << "this file system keeps no user extended attributes: "
                   << std::strerror(errno);
    const ino_t inode = StatOf(file_).st_ino;
    files_.SetFaultHook({});
    files_.ReadFile(file_);
    files_.SetFaultHook([&](std::string_view call) { return call == "fsetxattr" ? c.err : 0; });
    if (c.number != 0) {
      EXPECT_PLATFORM_ERROR(files_.ReplaceFile(file_, "new\r\n"), c.number,
                            "cannot write VEMO.DAT in " + dir_ + ": " + label);
      EXPECT_EQ(ReadBytes(file_), "the old tasks\r\n");
    } else {
      files_.ReplaceFile(file_, "new\r\n");
      EXPECT_EQ(ReadBytes(file_), "new\r\n");
      EXPECT_EQ(StatOf(file_).st_ino, inode) << "saved in place";
    }
    EXPECT_EQ(Attributes(file_).at("user.project"), "garden");
    EXPECT_EQ(Names(), std::vector<std::string>{"VEMO.DAT"}) << "no temporary";
  });
}

// The file beside the data file that keeps the entries when the data file
// must not take them: never readable by more users than the data file.
TEST_F(DataFileAttributesTest, TheFileThatKeepsTheEntriesBesideGetsTheDataFilesModeAndOwner) {
  struct Case {
    const char* name;
    unsigned owner;
    mode_t mode;
    mode_t kept_mode;
  };
  const Case cases[] = {
      {"a private file", 0, 0600, 0600},
      {"shared with the group", 0, 0640, 0640},
      {"executable and set-id bits are not given", 0, 04750, 0640},
      {"another user's file", kNobody, 0604, 0604},
  };
  ForEachCase(cases, [&](const Case& c) {
    if (c.owner != 0 && !CanDropPrivileges()) return;  // needs root to own it as another
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteBytes(file_, "old\r\n");
    ASSERT_EQ(chown(file_.c_str(), c.owner, c.owner == 0 ? 0 : kNobody), 0);
    ASSERT_EQ(chmod(file_.c_str(), c.mode), 0);
    // An older copy as wide as a plain new file: it is replaced, not kept.
    WriteBytes(file_ + ".vemo-unsaved", "older\r\n");
    ASSERT_EQ(chmod((file_ + ".vemo-unsaved").c_str(), 0666), 0);
    files_.ReadFile(file_);
    EXPECT_EQ(files_.KeepElsewhere(file_, "kept\r\n"), file_ + ".vemo-unsaved");
    const struct stat st = StatOf(file_ + ".vemo-unsaved");
    EXPECT_EQ(st.st_mode & 07777, c.kept_mode);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(ReadBytes(file_ + ".vemo-unsaved"), "kept\r\n");
    EXPECT_EQ(ReadBytes(file_), "old\r\n");
  });
}

TEST_F(DataFileAttributesTest, AFileWithSeveralNamesIsSavedInPlaceSoEveryNameSeesTheNewEntries) {
  WriteBytes(file_, "old\r\n");
  fs::create_directory(dir_ + "/other");
  fs::create_hard_link(file_, dir_ + "/other/tasks");
  const ino_t inode = StatOf(file_).st_ino;
  files_.ReadFile(file_);
  files_.ReplaceFile(file_, "new\r\n");
  EXPECT_EQ(ReadBytes(dir_ + "/other/tasks"), "new\r\n");
  EXPECT_EQ(StatOf(file_).st_ino, inode);
  EXPECT_EQ(StatOf(file_).st_nlink, 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "other"})) << "the copy is gone";
  EXPECT_FALSE(files_.ChangedOnDisk(file_)) << "its own save is no outside change";
}

// A failure at any step of the in-place save leaves the old bytes in the
// file and no copy beside it.
TEST_F(DataFileAttributesTest, AnInPlaceSaveThatFailsLeavesTheOldBytes) {
  struct Step {
    const char* call;
    int nth;  // which call of that name fails (1 = the first)
  };
  // The copy's two writes (the old bytes, the record of the save), then
  // the file's own, from its pieces.
  const Step steps[] = {{"mkstemp", 1}, {"read", 1},   {"write", 1},     {"write", 2},
                        {"fsync", 1},   {"writev", 1}, {"ftruncate", 1}, {"fsync", 2}};
  const std::string old = "the old tasks\r\n" + std::string(100000, 'x') + "\r\n";
  for (const Step& step : steps) {
    const std::string label = std::string(step.call) + " #" + std::to_string(step.nth);
    SCOPED_TRACE(label);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteBytes(file_, old);
    fs::create_hard_link(file_, dir_ + "/second");
    files_.SetFaultHook({});
    files_.ReadFile(file_);
    int seen = 0;
    files_.SetFaultHook([&](std::string_view call) {
      return call == step.call && ++seen == step.nth ? ENOSPC : 0;
    });
    EXPECT_PLATFORM_ERROR(files_.ReplaceFile(file_, "new\r\n"), kDiskFull, kAnyDetail);
    EXPECT_TRUE(ReadBytes(file_) == old);
    EXPECT_FALSE(files_.ChangedOnDisk(file_)) << "its own failed save is no outside change";
    EXPECT_EQ(Names(), (std::vector<std::string>{"VEMO.DAT", "second"}));
  }
}

}  // namespace
}  // namespace vemo
