// Symbolic links around the data file, on the real files: another user's
// link planted in a shared sticky directory is never followed, whatever
// fs.protected_symlinks says; a link swapped after the load is not followed
// at the save; a dangling link makes no file; the user's own link is
// written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/posix/files/posix_file_system.h"
#include "support/as_other_user.h"
#include "support/case_table.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

constexpr char kSysctl[] = "/proc/sys/fs/protected_symlinks";

// Sets fs.protected_symlinks for the test and puts the old value back when
// the test ends, however it ends.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks() { std::ifstream(kSysctl) >> old_; }
  ~ProtectedSymlinks() { Set(old_); }
  bool Set(int value) {
    std::ofstream out(kSysctl);
    out << value << '\n';
    out.flush();
    return out.good();
  }

 private:
  int old_ = 0;
};

// What a call did: "ok", or the error number and its report.
template <class Call>
std::string Outcome(Call&& call) {
  try {
    call();
    return "ok";
  } catch (const PlatformError& e) {
    return std::to_string(e.number()) + (e.lasting() ? " lasting: " : ": ") + e.detail();
  }
}

class DataFileLinksTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    fs::create_directory(shared_);
    ASSERT_EQ(chmod(shared_.c_str(), 01777), 0);  // like /tmp
    fs::create_directory(home_);
    WriteBytes(victim_, "export PATH\n");
  }
  // A link named VEMO.DAT in the shared directory, owned by uid.
  void PlantLink(const std::string& target, unsigned uid) {
    fs::create_symlink(target, link_);
    ASSERT_EQ(lchown(link_.c_str(), uid, uid), 0);
  }

  TempDir temp_{"vemo-links"};
  std::string dir_ = temp_.path();
  std::string shared_ = dir_ + "/shared";
  std::string home_ = dir_ + "/home";
  std::string victim_ = home_ + "/.bashrc";
  std::string link_ = shared_ + "/VEMO.DAT";
  PosixFileSystem files_;
};

TEST_F(DataFileLinksTest, AnotherUsersLinkInAStickyDirectoryIsRefusedAtLoadAndSave) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to own a link as another user";
  ProtectedSymlinks sysctl;
  PlantLink(victim_, kNobody);
  for (int protect : {0, 1}) {
    ASSERT_TRUE(sysctl.Set(protect)) << "cannot write " << kSysctl;
    const std::string load = Outcome([&] { files_.ReadFile(link_); });
    EXPECT_EQ(
        load.rfind(
            "70 lasting: VEMO.DAT in " + shared_ + " is a symbolic link that belongs to nobody", 0),
        0u)
        << "protected_symlinks=" << protect << ": " << load;
    const std::string save = Outcome([&] { files_.ReplaceFile(link_, "\r\n"); });
    EXPECT_EQ(save.rfind("70 lasting:", 0), 0u) << "protected_symlinks=" << protect << ": " << save;
    EXPECT_EQ(ReadBytes(victim_), "export PATH\n") << "protected_symlinks=" << protect;
  }
}

TEST_F(DataFileLinksTest, LinksOfTheUserOrOfTheDirectorysOwnerAreFollowed) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  // nobody runs vemo on its own file through a link in the shared directory.
  ASSERT_EQ(chown(home_.c_str(), kNobody, kNobody), 0);
  WriteBytes(home_ + "/tasks", "mine\r\n");
  ASSERT_EQ(chown((home_ + "/tasks").c_str(), kNobody, kNobody), 0);
  struct Case {
    const char* name;
    unsigned link_owner;
  };
  const Case cases[] = {{"the user's own link", kNobody}, {"the directory owner's link", 0}};
  ForEachCase(cases, [&](const Case& c) {
    fs::remove(link_);
    PlantLink(home_ + "/tasks", c.link_owner);
    const std::string link = link_;
    EXPECT_EQ(RunAsNobody([&]() -> std::string {
                PosixFileSystem files;
                if (files.ReadFile(link) != "mine\r\n") return "read the wrong file";
                files.ReplaceFile(link, "saved\r\n");
                return {};
              }),
              "");
    EXPECT_EQ(ReadBytes(home_ + "/tasks"), "saved\r\n");
    EXPECT_TRUE(fs::is_symlink(link_));
    WriteBytes(home_ + "/tasks", "mine\r\n");
  });
}

TEST_F(DataFileLinksTest, ALinkSwappedAfterTheLoadIsNotFollowedAtTheSave) {
  fs::create_directory(dir_ + "/tasks");
  const std::string loaded = dir_ + "/tasks/VEMO.DAT";
  const std::string path = dir_ + "/VEMO.DAT";
  struct Case {
    const char* name;
    void (*swap)(const std::string& dir, const std::string& victim);
    const char* outcome;  // the start of what the save did
  };
  const Case cases[] = {
      {"the link retargeted: the loaded file is written",
       [](const std::string& dir, const std::string& victim) {
         fs::remove(dir + "/VEMO.DAT");
         fs::create_symlink(victim, dir + "/VEMO.DAT");
       },
       "ok"},
      {"the loaded file replaced by a link",
       [](const std::string& dir, const std::string& victim) {
         fs::remove(dir + "/tasks/VEMO.DAT");
         fs::create_symlink(victim, dir + "/tasks/VEMO.DAT");
       },
       "70 lasting: VEMO.DAT in "},
      {"the loaded file's directory replaced by a link",
       [](const std::string& dir, const std::string& victim) {
         fs::rename(dir + "/tasks", dir + "/tasks.old");
         fs::create_directory_symlink(fs::path(victim).parent_path(), dir + "/tasks");
         WriteBytes(dir + "/home/VEMO.DAT", "export PATH\n");
       },
       "70 lasting: the directory "},
  };
  ForEachCase(cases, [&](const Case& c) {
    fs::remove_all(dir_ + "/tasks");
    fs::remove_all(dir_ + "/tasks.old");
    fs::remove(path);
    fs::remove(home_ + "/VEMO.DAT");
    fs::create_directory(dir_ + "/tasks");
    WriteBytes(loaded, "old\r\n");
    fs::create_symlink("tasks/VEMO.DAT", path);
    PosixFileSystem files;
    ASSERT_EQ(files.ReadFile(path), "old\r\n");
    c.swap(dir_, victim_);
    const std::string save = Outcome([&] { files.ReplaceFile(path, "new\r\n"); });
    EXPECT_EQ(save.rfind(c.outcome, 0), 0u) << save;
    EXPECT_EQ(ReadBytes(victim_), "export PATH\n");
    if (fs::exists(home_ + "/VEMO.DAT")) {
      EXPECT_EQ(ReadBytes(home_ + "/VEMO.DAT"), "export PATH\n");
    }
    if (save == "ok") {
      EXPECT_EQ(ReadBytes(loaded), "new\r\n");
    }
  });
}

// A link the walk could not look at (an I/O error on the way) is never
// followed unchecked: the load and the save fail with that error and the
// file at the link's end is neither read nor written. Another user's link
// in the shared directory would otherwise lead to their file; the user's
// own is turned away the same way, since its check was not made either.
TEST_F(DataFileLinksTest, ALinkThatCannotBeCheckedIsNotFollowed) {
  const std::string failed = "75: cannot check the symbolic links on the way to VEMO.DAT in " +
                             shared_ + ": Input/output error";
  for (const unsigned owner : {kNobody, static_cast<unsigned>(geteuid())}) {
    if (owner == kNobody && !CanDropPrivileges()) continue;  // lchown to another user
    for (const std::string_view call : {"lstat", "stat", "readlink"}) {
      if (owner == kNobody && call == "readlink") continue;  // refused before it is read
      SCOPED_TRACE(std::string(call) + (owner == kNobody ? ", another user's link" : ", own link"));
      fs::remove(link_);
      PlantLink(victim_, owner);
      files_.SetFaultHook([call](std::string_view c) { return c == call ? EIO : 0; });
      EXPECT_EQ(Outcome([&] { files_.ReadFile(link_); }), failed);
      EXPECT_EQ(Outcome([&] { files_.ReplaceFile(link_, "\r\n"); }), failed);
      EXPECT_EQ(ReadBytes(victim_), "export PATH\n");
    }
  }
  // A part the user may not look into is the open's to report: the walk
  // ends there quietly, and the open (here not failed) goes on.
  fs::remove(link_);
  PlantLink(victim_, static_cast<unsigned>(geteuid()));
  files_.SetFaultHook([](std::string_view c) { return c == "lstat" ? EACCES : 0; });
  EXPECT_EQ(Outcome([&] { files_.ReadFile(link_); }), "ok");
}

TEST_F(DataFileLinksTest, ADanglingLinkIsAnErrorAndNoFileIsMadeWhereItPoints) {
  const std::string path = dir_ + "/VEMO.DAT";
  fs::create_symlink(home_ + "/tasks", path);
  const std::string load = Outcome([&] { files_.ReadFile(path); });
  EXPECT_EQ(load, "76 lasting: VEMO.DAT in " + dir_ + " is a symbolic link to " + home_ +
                      "/tasks, which does not exist; vemo makes no file there");
  const std::string save = Outcome([&] { files_.ReplaceFile(path, "\r\n"); });
  EXPECT_EQ(save.rfind("76 lasting:", 0), 0u) << save;
  EXPECT_FALSE(fs::exists(home_ + "/tasks"));
  EXPECT_TRUE(fs::is_symlink(path));
}

}  // namespace
}  // namespace vemo
