#include "platform/posix/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/as_other_user.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
 protected:
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  // A child process that takes the lock and then sleeps until killed;
  // returns once the child holds it.
  void StartHolder() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(ready[0]);
      InstanceLock lock(file_);
      const char state = lock.state() == InstanceLock::State::kHeld ? 'h' : 'x';
      if (write(ready[1], &state, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'h');
  }

  void KillHolder() {
    ASSERT_EQ(kill(child_, SIGKILL), 0);
    ASSERT_EQ(waitpid(child_, nullptr, 0), child_);
    child_ = 0;
  }

  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  TempDir temp_{"vemo-lock"};
  std::string dir_ = temp_.path();
  std::string file_ = dir_ + "/VEMO.DAT";
  pid_t child_ = 0;
};

TEST_F(InstanceLockTest, SecondLockIsRefusedUntilTheHolderDies) {
  StartHolder();
  {
    InstanceLock second(file_);
    EXPECT_EQ(second.state(), InstanceLock::State::kInUse);
  }
  // Killed, not ended cleanly: the kernel still lets go of the lock.
  KillHolder();
  InstanceLock next(file_);
  EXPECT_EQ(next.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(Entries(), 0);  // no lock file, before or after
}

TEST_F(InstanceLockTest, TwoHoldersInOneProcessAlsoConflictAndReleaseOnDestruction) {
  {
    InstanceLock first(file_);
    ASSERT_EQ(first.state(), InstanceLock::State::kHeld);
    InstanceLock second(file_);
    EXPECT_EQ(second.state(), InstanceLock::State::kInUse);
  }
  InstanceLock again(file_);
  EXPECT_EQ(again.state(), InstanceLock::State::kHeld);
}

TEST_F(InstanceLockTest, OtherDirectoriesAreIndependent) {
  const std::string other = dir_ + "/sub";
  fs::create_directory(other);
  InstanceLock first(file_);
  InstanceLock second(other + "/VEMO.DAT");
  EXPECT_EQ(first.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(second.state(), InstanceLock::State::kHeld);
}

// One file reached by two paths is one lock, whatever the paths are.
TEST_F(InstanceLockTest, TwoPathsToOneFileConflict) {
  struct Case {
    const char* name;
    void (*make)(const std::string& real, const std::string& a, const std::string& b);
  };
  const Case cases[] = {
      {"two symbolic links",
       [](const std::string& real, const std::string& a, const std::string& b) {
         fs::create_symlink(real, a);
         fs::create_symlink(real, b);
       }},
      {"a link and the file's own directory",
       [](const std::string& real, const std::string& a, const std::string& b) {
         fs::create_symlink(real, a);
         fs::create_hard_link(real, b);
         fs::remove(b);
         fs::create_symlink(a, b);
       }},
      {"two hard links",
       [](const std::string& real, const std::string& a, const std::string& b) {
         fs::create_hard_link(real, a);
         fs::create_hard_link(real, b);
       }},
  };
  for (const Case& c : cases) {
    for (const char* d : {"/real", "/a", "/b"})
      fs::remove_all(dir_ + d), fs::create_directory(dir_ + d);
    const std::string real = dir_ + "/real/VEMO.DAT";
    WriteBytes(real, "shared\r\n");
    c.make(real, dir_ + "/a/VEMO.DAT", dir_ + "/b/VEMO.DAT");
    InstanceLock first(dir_ + "/a/VEMO.DAT");
    ASSERT_EQ(first.state(), InstanceLock::State::kHeld) << c.name;
    InstanceLock second(dir_ + "/b/VEMO.DAT");
    EXPECT_EQ(second.state(), InstanceLock::State::kInUse) << c.name;
    EXPECT_NE(second.Report().find("is in use by another vemo"), std::string::npos) << c.name;
  }
}

TEST_F(InstanceLockTest, ADirectoryThatCannotBeLockedIsARefusalNeverAnUnguardedRun) {
  {
    InstanceLock lock(dir_ + "/missing/VEMO.DAT");
    EXPECT_EQ(lock.state(), InstanceLock::State::kNoLock);
    EXPECT_EQ(lock.error(), ENOENT);
  }
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  // Writable but not readable: no descriptor to lock can be opened.
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0300), 0);
  const std::string file = file_;
  EXPECT_EQ(RunAsNobody([&]() -> std::string {
              InstanceLock lock(file);
              if (lock.state() != InstanceLock::State::kNoLock) return "the lock was not refused";
              if (lock.error() != EACCES) return "errno " + std::to_string(lock.error());
              const std::string report = lock.Report();
              if (report.find("cannot lock " + file.substr(0, file.rfind('/'))) != 0 ||
                  report.find("Permission denied; not started") == std::string::npos)
                return "report: " + report;
              return {};
            }),
            "");
}

TEST_F(InstanceLockTest, StaleSaveTemporariesOfThisUserAloneAreRemovedWhileHeld) {
  const char* stale[] = {".vemo-save-AbC123", ".vemo-save-000000"};
  // The in-place save's copy of the old entries is never a stale file.
  std::vector<std::string> kept = {".vemo-save-short", ".vemo-save-AbC12!",
                                   "VEMO.DAT.vemo-copy-AbC123", "VEMO.DAT"};
  for (const char* name : stale) WriteBytes(dir_ + "/" + name, "cut");
  for (const std::string& name : kept) WriteBytes(dir_ + "/" + name, "keep");
  fs::create_directory(dir_ + "/.vemo-save-Direct");
  if (CanDropPrivileges()) {  // another user's file of that name is theirs
    kept.push_back(".vemo-save-Nobody");
    WriteBytes(dir_ + "/.vemo-save-Nobody", "theirs");
    ASSERT_EQ(chown((dir_ + "/.vemo-save-Nobody").c_str(), kNobody, kNobody), 0);
  }
  StartHolder();
  {
    InstanceLock refused(file_);
    refused.RemoveStaleSaveTemporaries();  // in use: the holder's save may be running
    for (const char* name : stale) EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
  }
  KillHolder();
  InstanceLock lock(file_);
  ASSERT_EQ(lock.state(), InstanceLock::State::kHeld);
  lock.RemoveStaleSaveTemporaries();
  for (const char* name : stale) EXPECT_FALSE(fs::exists(dir_ + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
  EXPECT_TRUE(fs::is_directory(dir_ + "/.vemo-save-Direct"));
}

}  // namespace
}  // namespace vemo
