/*
 * Checks that a lock on a directory is held by one InstanceLock at a time, across processes and
 * within one, and goes away with its holder. The fixture makes a temporary directory and can fork
 * a child that takes the lock, reports through a pipe and sleeps until killed. StartHolder must
 * return before a test tries the lock itself, and KillHolder reaps the child before the next try.
 */
#include "platform/instance_lock.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace vemo {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
 protected:
  // Cleans up a child that is still running, also after a failed assertion. KillHolder sets child_
  // to 0, so a child already reaped isn't signalled again.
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
      InstanceLock lock(dir_);
      const char state = lock.state() == InstanceLock::State::kHeld ? 'h' : 'x';
      if (write(ready[1], &state, 1) != 1) _exit(2);
      // The child must never return into the test runner, and staying in this loop keeps its lock
      // object alive.
      for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 instead of blocking forever.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    ASSERT_EQ(state, 'h');
  }

  void KillHolder() {
    ASSERT_EQ(kill(child_, SIGKILL), 0);
    // Waits until the process is really gone, so its lock is released before the caller goes on.
    ASSERT_EQ(waitpid(child_, nullptr, 0), child_);
    child_ = 0;
  }

  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  TempDir temp_{"vemo-lock"};
  // Initialised from temp_, so it has to be declared after it.
  std::string dir_ = temp_.path();
  pid_t child_ = 0;
};

TEST_F(InstanceLockTest, SecondLockIsRefusedUntilTheHolderDies) {
  StartHolder();
  {
    InstanceLock second(dir_);
    EXPECT_EQ(second.state(), InstanceLock::State::kInUse);
  }
  // Killed, not ended cleanly: the kernel still lets go of the lock.
  KillHolder();
  InstanceLock next(dir_);
  EXPECT_EQ(next.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(Entries(), 0);  // no lock file, before or after
}

TEST_F(InstanceLockTest, TwoHoldersInOneProcessAlsoConflictAndReleaseOnDestruction) {
  {
    InstanceLock first(dir_);
    ASSERT_EQ(first.state(), InstanceLock::State::kHeld);
    // A lock owned by the process as a whole would let this second one through.
    InstanceLock second(dir_);
    EXPECT_EQ(second.state(), InstanceLock::State::kInUse);
  }
  InstanceLock again(dir_);
  EXPECT_EQ(again.state(), InstanceLock::State::kHeld);
}

TEST_F(InstanceLockTest, OtherDirectoriesAreIndependent) {
  const std::string other = dir_ + "/sub";
  fs::create_directory(other);
  InstanceLock first(dir_);
  // The second directory lies inside the first, so a lock doesn't reach down into subdirectories.
  InstanceLock second(other);
  EXPECT_EQ(first.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(second.state(), InstanceLock::State::kHeld);
}

TEST_F(InstanceLockTest, ADirectoryThatCannotBeOpenedRunsUnguarded) {
  // A failed open is kept apart from kInUse, and the system's error code stays readable.
  InstanceLock lock(dir_ + "/missing");
  EXPECT_EQ(lock.state(), InstanceLock::State::kNoLock);
  EXPECT_EQ(lock.error(), ENOENT);
}

}  // namespace
}  // namespace vemo
