#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/as_other_user.h"
#include "support/case_table.h"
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
    StartHolderOf([this] {
      static std::optional<InstanceLock> held;  // kept by the child until it is killed
      held.emplace(file_);
      return held->state() == InstanceLock::State::kHeld;
    });
  }

  // The same for any lock the child takes, without ending it: `take`
  // returns whether the child holds it.
  template <typename Take>
  void StartHolderOf(Take take) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(ready[0]);
      const char state = take() ? 'h' : 'x';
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
  EXPECT_EQ(Entries(), 1) << "the killed holder's lock file stays";
  {
    InstanceLock next(file_);
    EXPECT_EQ(next.state(), InstanceLock::State::kHeld) << "and keeps nobody out";
  }
  EXPECT_EQ(Entries(), 0) << "a holder that ends removes it";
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

TEST_F(InstanceLockTest, OtherListsAreIndependentInOtherDirectoriesAndInTheSameOne) {
  const std::string other = dir_ + "/sub";
  fs::create_directory(other);
  WriteBytes(dir_ + "/work.dat", "work\r\n");
  InstanceLock first(file_);
  InstanceLock second(other + "/VEMO.DAT");
  InstanceLock third(dir_ + "/work.dat");
  InstanceLock fourth(dir_ + "/home.dat");  // not made yet
  EXPECT_EQ(first.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(second.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(third.state(), InstanceLock::State::kHeld);
  EXPECT_EQ(fourth.state(), InstanceLock::State::kHeld);
  InstanceLock again(dir_ + "/home.dat");
  EXPECT_EQ(again.state(), InstanceLock::State::kInUse);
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
  ForEachCase(cases, [&](const Case& c) {
    for (const char* d : {"/real", "/a", "/b"})
      fs::remove_all(dir_ + d), fs::create_directory(dir_ + d);
    const std::string real = dir_ + "/real/VEMO.DAT";
    WriteBytes(real, "shared\r\n");
    c.make(real, dir_ + "/a/VEMO.DAT", dir_ + "/b/VEMO.DAT");
    InstanceLock first(dir_ + "/a/VEMO.DAT");
    ASSERT_EQ(first.state(), InstanceLock::State::kHeld);
    InstanceLock second(dir_ + "/b/VEMO.DAT");
    EXPECT_EQ(second.state(), InstanceLock::State::kInUse);
    EXPECT_NE(second.Report().find("is in use by another vemo"), std::string::npos);
  });
}

// A start that looks first makes no lock file while the list's own lock
// guards it, and is as much in the way of a second vemo before the file is
// made as after.
TEST_F(InstanceLockTest, ALookFirstGuardsTheListBeforeItsLockFileIsMade) {
  using State = InstanceLock::State;
  struct Case {
    const char* name;
    bool list;          // the list exists
    bool left;          // a crash left the lock file
    bool made_at_once;  // the lock file is there after the look
  };
  const Case cases[] = {
      {"a list and no lock file", true, false, false},
      {"a lock file a crash left", true, true, true},
      {"no list yet: nothing else guards it", false, false, true},
  };
  const std::string lock_file = dir_ + "/.VEMO.DAT.vemo-lock";
  ForEachCase(cases, [&](const Case& c) {
    fs::remove(file_);
    if (c.list) WriteBytes(file_, "tasks\r\n");
    if (c.left) WriteBytes(lock_file, "");
    {
      InstanceLock first(file_, InstanceLock::Taking::kLookFirst);
      ASSERT_EQ(first.state(), State::kHeld) << first.Report();
      EXPECT_EQ(fs::exists(lock_file), c.made_at_once);
      for (const auto taking : {InstanceLock::Taking::kAtOnce, InstanceLock::Taking::kLookFirst})
        EXPECT_EQ(InstanceLock(file_, taking).state(), State::kInUse) << "before the file is made";
      EXPECT_TRUE(first.FinishTaking());
      EXPECT_TRUE(fs::exists(lock_file));
      EXPECT_EQ(InstanceLock(file_).state(), State::kInUse) << "after";
    }
    EXPECT_FALSE(fs::exists(lock_file)) << "removed by its holder";
  });
}

// A list made after the start, or replaced by a new file, is guarded for
// a hard link made to it afterwards once the lock has followed it; a new
// file that another vemo locked first (by a link made in between) is not
// taken from it.
TEST_F(InstanceLockTest, TheListsOwnLockFollowsTheListToItsNewFile) {
  using State = InstanceLock::State;
  InstanceLock mine(file_);
  ASSERT_EQ(mine.state(), State::kHeld);
  const auto link_to_list = [&](const char* name) {
    std::string link = dir_ + "/" + name;
    EXPECT_EQ(::link(file_.c_str(), link.c_str()), 0);
    return link;
  };
  const auto replace_list = [&] {
    WriteBytes(dir_ + "/new", "tasks\r\n");
    ASSERT_EQ(std::rename((dir_ + "/new").c_str(), file_.c_str()), 0);
  };

  WriteBytes(file_, "made\r\n");
  EXPECT_TRUE(mine.FollowDataFile());
  EXPECT_EQ(InstanceLock(link_to_list("made later.dat")).state(), State::kInUse);

  replace_list();
  EXPECT_TRUE(mine.FollowDataFile());
  EXPECT_TRUE(mine.FollowDataFile()) << "the same file again";
  EXPECT_EQ(InstanceLock(link_to_list("replaced.dat")).state(), State::kInUse);

  replace_list();
  const std::string first_there = link_to_list("taken first.dat");
  StartHolderOf([&] {
    static std::optional<InstanceLock> held;
    held.emplace(first_there);
    return held->state() == State::kHeld;
  });
  EXPECT_FALSE(mine.FollowDataFile());
  EXPECT_EQ(mine.state(), State::kHeld);
  EXPECT_EQ(InstanceLock(dir_ + "/replaced.dat").state(), State::kInUse)
      << "the file before keeps its lock";
}

// Between the look and the lock file's making another vemo may take it
// (by another name of the list, whose own lock is not this one): the late
// taking is then the refusal the look would have been.
TEST_F(InstanceLockTest, ALockFileTakenBetweenTheLookAndItsMakingIsARefusal) {
  WriteBytes(file_, "tasks\r\n");
  InstanceLock late(file_, InstanceLock::Taking::kLookFirst);
  ASSERT_EQ(late.state(), InstanceLock::State::kHeld);
  const std::string lock_file = dir_ + "/.VEMO.DAT.vemo-lock";
  StartHolderOf([&] {
    const int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    return fd >= 0 && fcntl(fd, F_OFD_SETLK, &whole) == 0;
  });
  EXPECT_FALSE(late.FinishTaking());
  EXPECT_EQ(late.state(), InstanceLock::State::kInUse);
  EXPECT_NE(late.Report().find("is in use by another vemo"), std::string::npos) << late.Report();
  KillHolder();
  EXPECT_EQ(InstanceLock(file_).state(), InstanceLock::State::kInUse)
      << "the list's own lock is held until the refused one ends";
}

// A lock file that cannot be made after the look is a refusal, as at once.
TEST_F(InstanceLockTest, ALockFileThatCannotBeMadeAfterTheLookIsARefusal) {
  WriteBytes(file_, "tasks\r\n");
  bool full = false;
  InstanceLock late(file_, InstanceLock::Taking::kLookFirst, [&full](std::string_view call) {
    return full && call == "openat" ? ENOSPC : 0;
  });
  ASSERT_EQ(late.state(), InstanceLock::State::kHeld);
  full = true;
  EXPECT_FALSE(late.FinishTaking());
  EXPECT_EQ(late.state(), InstanceLock::State::kNoLock);
  EXPECT_EQ(late.error(), ENOSPC);
  EXPECT_NE(late.Report().find("; not started"), std::string::npos) << late.Report();
}

TEST_F(InstanceLockTest, ALockThatCannotBeTakenIsARefusalNeverAnUnguardedRun) {
  struct Case {
    const char* name;
    std::string list;
    void (*plant)(const std::string& lock_file);
    int error;
  };
  const Case cases[] = {
      {"a directory that does not exist", dir_ + "/missing/VEMO.DAT", nullptr, ENOENT},
      {"a link where the lock file goes", file_,
       [](const std::string& lock) { fs::create_symlink("/dev/null", lock); }, ELOOP},
      {"a directory where the lock file goes", file_,
       [](const std::string& lock) { fs::create_directory(lock); }, EISDIR},
  };
  ForEachCase(cases, [&](const Case& c) {
    fs::remove_all(dir_ + "/.VEMO.DAT.vemo-lock");
    if (c.plant) c.plant(dir_ + "/.VEMO.DAT.vemo-lock");
    InstanceLock lock(c.list);
    EXPECT_EQ(lock.state(), InstanceLock::State::kNoLock);
    EXPECT_EQ(lock.error(), c.error);
    EXPECT_NE(lock.Report().find("; not started"), std::string::npos);
  });
}

// A refusal names the lock file by its directory's real path, however the
// list was reached; a directory that is not there, by the path given.
TEST_F(InstanceLockTest, ARefusalNamesTheLockFileByItsDirectorysRealPath) {
  fs::create_directory(dir_ + "/real");
  fs::create_directory(dir_ + "/other");
  fs::create_directory_symlink(dir_ + "/real", dir_ + "/linked");
  fs::create_symlink("/dev/null", dir_ + "/real/.VEMO.DAT.vemo-lock");
  const std::string lock_file = fs::canonical(dir_ + "/real").string() + "/.VEMO.DAT.vemo-lock";
  const fs::path before = fs::current_path();
  fs::current_path(dir_ + "/real");
  struct Case {
    const char* name;
    std::string list;
    std::string place;
  };
  const Case cases[] = {
      {"through a linked directory", dir_ + "/linked/VEMO.DAT", lock_file},
      {"through a ..", dir_ + "/other/../linked/VEMO.DAT", lock_file},
      {"from the current directory", "VEMO.DAT", lock_file},
      {"a directory that is not there", dir_ + "/linked/missing/VEMO.DAT",
       dir_ + "/linked/missing"},
  };
  ForEachCase(cases, [](const Case& c) {
    InstanceLock lock(c.list);
    EXPECT_EQ(lock.state(), InstanceLock::State::kNoLock);
    EXPECT_EQ(lock.place(), c.place);
  });
  fs::current_path(before);
}

// Only a lock another holds is "in use": any other call that fails is a
// refusal that names the system's reason.
TEST_F(InstanceLockTest, ACallThatFailsIsARefusalAndOnlyALockHeldElsewhereIsInUse) {
  using State = InstanceLock::State;
  struct Case {
    const char* call;
    int error;
    State state;
  };
  const Case cases[] = {
      {"open", EACCES, State::kNoLock},   {"fstat", EIO, State::kNoLock},
      {"openat", EMFILE, State::kNoLock}, {"fcntl", ENOLCK, State::kNoLock},
      {"fcntl", EAGAIN, State::kInUse},   {"fcntl", EACCES, State::kInUse},
  };
  WriteBytes(file_, "tasks\r\n");
  for (const Case& c : cases) {
    const std::string label = std::string(c.call) + " " + std::strerror(c.error);
    SCOPED_TRACE(label);
    const InstanceLock lock(file_,
                            [&c](std::string_view call) { return call == c.call ? c.error : 0; });
    EXPECT_EQ(lock.state(), c.state);
    if (c.state == State::kNoLock) {
      EXPECT_EQ(lock.error(), c.error);
      EXPECT_NE(lock.Report().find(std::strerror(c.error)), std::string::npos) << lock.Report();
    }
  }
  EXPECT_EQ(InstanceLock(file_).state(), State::kHeld) << "nothing is left locked";
}

// A directory only its owner may write: no other user can keep the owner's
// vemo from starting, by the lock file, by the list or by the directory.
TEST_F(InstanceLockTest, NoOtherUserCanBlockAListInADirectoryOnlyItsOwnerMayWrite) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  WriteBytes(file_, "mine\r\n");
  ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
  fs::create_hard_link(file_, dir_ + "/second name");  // the list is locked itself too
  { InstanceLock made(file_); }  // a lock file made once, as a crash would leave it
  std::ofstream(dir_ + "/.VEMO.DAT.vemo-lock").close();
  ASSERT_EQ(chmod((dir_ + "/.VEMO.DAT.vemo-lock").c_str(), 0600), 0);
  const std::string lock_file = dir_ + "/.VEMO.DAT.vemo-lock";
  const std::string file = file_;
  const std::string dir = dir_;
  // As nobody: every lock that user can take, held by a process that stays.
  const std::string held = RunAsNobody([&]() -> std::string {
    if (open(lock_file.c_str(), O_RDWR) >= 0 || open(lock_file.c_str(), O_RDONLY) >= 0)
      return "the lock file opened";
    const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    const int list_fd = open(file.c_str(), O_RDONLY);
    struct flock read_lock {};
    read_lock.l_type = F_RDLCK;
    if (dir_fd < 0 || flock(dir_fd, LOCK_EX | LOCK_NB) != 0 || list_fd < 0 ||
        flock(list_fd, LOCK_EX | LOCK_NB) != 0 || fcntl(list_fd, F_OFD_SETLK, &read_lock) != 0)
      return "a lock could not be taken";
    InstanceLock theirs(file);  // nobody may write nothing here: no lock file
    if (theirs.state() != InstanceLock::State::kHeld) return theirs.Report();
    const pid_t keeper = fork();  // holds the descriptors, and so the locks
    if (keeper == 0) {
      for (int fd = 0; fd < 1024; ++fd)  // the reply pipe above all: the reply ends now
        if (fd != dir_fd && fd != list_fd) close(fd);
      for (;;) pause();
    }
    return "keeper " + std::to_string(keeper);
  });
  ASSERT_TRUE(held.starts_with("keeper ")) << held;
  const pid_t keeper = std::stoi(held.substr(7));
  InstanceLock mine(file_);
  EXPECT_EQ(mine.state(), InstanceLock::State::kHeld) << mine.Report();
  kill(keeper, SIGKILL);
}

// In a directory all may write, a user who may not write the list makes no
// lock file that a crash could leave in the owner's way.
TEST_F(InstanceLockTest, AUserWhoMayNotWriteTheListLeavesNoLockFile) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  WriteBytes(file_, "mine\r\n");
  ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
  const std::string file = file_;
  const std::string lock_file = dir_ + "/.VEMO.DAT.vemo-lock";
  EXPECT_EQ(RunAsNobody([&]() -> std::string {
              InstanceLock theirs(file);
              if (theirs.state() != InstanceLock::State::kHeld) return theirs.Report();
              return fs::exists(lock_file) ? "a lock file was made" : "";
            }),
            "");
  InstanceLock mine(file_);
  EXPECT_EQ(mine.state(), InstanceLock::State::kHeld);
}

// Root's vemo killed in another user's directory leaves a lock file that
// belongs to that user, who starts as before.
TEST_F(InstanceLockTest, ALockFileLeftInAnotherUsersDirectoryIsTheirs) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  StartHolder();  // the list is not made yet: the directory's owner owns it
  KillHolder();
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/.VEMO.DAT.vemo-lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const std::string file = file_;
  EXPECT_EQ(RunAsNobody([&]() -> std::string {
              InstanceLock lock(file);
              return lock.state() == InstanceLock::State::kHeld ? "" : lock.Report();
            }),
            "");
}

// The lock file may be written by exactly those who may write the list,
// whatever the umask left of the mode it was made with.
TEST_F(InstanceLockTest, TheLockFilesModeIsTheListWritersWhateverTheUmask) {
  const struct {
    mode_t umask, list, lock;
  } cases[] = {
      {022, 0644, 0600}, {0277, 0644, 0600}, {022, 0664, 0660}, {077, 0666, 0666}, {0, 0600, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", list " << c.list);
    WriteBytes(file_, "entry\r\n");
    ASSERT_EQ(chmod(file_.c_str(), c.list), 0);
    const mode_t before = umask(c.umask);
    struct stat st {};
    {
      InstanceLock lock(file_);
      umask(before);
      ASSERT_EQ(lock.state(), InstanceLock::State::kHeld);
      ASSERT_EQ(stat((dir_ + "/.VEMO.DAT.vemo-lock").c_str(), &st), 0);
    }
    EXPECT_EQ(st.st_mode & 07777, c.lock);
  }
}

// A save's temporary has six ASCII letters or digits after its prefix: in
// a Latin-1 locale, where isalnum takes an accented letter too, a file
// named with one is still nobody's temporary, and stays.
TEST_F(InstanceLockTest, ANameWithALetterOfTheLocaleIsNoSaveTemporary) {
  // localedef says 1 for its warnings about the sources, which still make
  // the locale: whether it can be set is what counts.
  const std::string locales = dir_ + "/locales";
  fs::create_directory(locales);
  const std::string make =
      "localedef -i en_US -f ISO-8859-1 " + locales + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  [[maybe_unused]] const int made = std::system(make.c_str());
  ASSERT_EQ(setenv("LOCPATH", locales.c_str(), 1), 0);
  const bool latin1 = std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr;
  unsetenv("LOCPATH");
  if (!latin1) GTEST_SKIP() << "no Latin-1 locale could be made (the locales package's sources)";
  ASSERT_TRUE(std::isalnum(0xe9)) << "the locale's letters";
  const std::string theirs = dir_ + "/.VEMO.DAT.vemo-save-Caf\xe9s1";
  const std::string stale = dir_ + "/.VEMO.DAT.vemo-save-Cafes1";
  WriteBytes(theirs, "keep");
  WriteBytes(stale, "cut");
  {
    InstanceLock lock(file_);
    ASSERT_EQ(lock.state(), InstanceLock::State::kHeld);
    lock.RemoveStaleSaveTemporaries();
  }
  std::setlocale(LC_CTYPE, "C");
  EXPECT_TRUE(fs::exists(theirs));
  EXPECT_FALSE(fs::exists(stale));
}

TEST_F(InstanceLockTest, StaleSaveTemporariesOfThisUserAloneAreRemovedWhileHeld) {
  const char* stale[] = {".VEMO.DAT.vemo-save-AbC123", ".VEMO.DAT.vemo-save-000000"};
  // The in-place save's copy of the old entries is never a stale file, nor
  // is the temporary of a save of another list in the same directory.
  std::vector<std::string> kept = {".VEMO.DAT.vemo-save-short",  ".VEMO.DAT.vemo-save-AbC12!",
                                   "VEMO.DAT.vemo-copy-AbC123",  "VEMO.DAT",
                                   ".work.dat.vemo-save-AbC123", ".vemo-save-AbC123"};
  for (const char* name : stale) WriteBytes(dir_ + "/" + name, "cut");
  for (const std::string& name : kept) WriteBytes(dir_ + "/" + name, "keep");
  fs::create_directory(dir_ + "/.VEMO.DAT.vemo-save-Direct");
  if (CanDropPrivileges()) {  // another user's file of that name is theirs
    kept.push_back(".VEMO.DAT.vemo-save-Nobody");
    WriteBytes(dir_ + "/.VEMO.DAT.vemo-save-Nobody", "theirs");
    ASSERT_EQ(chown((dir_ + "/.VEMO.DAT.vemo-save-Nobody").c_str(), kNobody, kNobody), 0);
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
  EXPECT_TRUE(fs::is_directory(dir_ + "/.VEMO.DAT.vemo-save-Direct"));
}

}  // namespace
}  // namespace vemo
