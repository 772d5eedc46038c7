// The data file's watch on the real file system: every way another program
// writes the list is activity, once; what happens to other files in the
// directory (the program's own temporaries among them) is none, and a quiet
// file leaves the descriptor unreadable, so the wait sleeps.
#include "platform/posix/files/inotify_list_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "support/case_table.h"
#include "support/open_descriptors.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

bool Readable(int fd) {
  pollfd wait{fd, POLLIN, 0};
  return ::poll(&wait, 1, 0) == 1;
}

struct Write {
  const char* what;
  std::function<void(const TempDir&)> act;
  bool activity;
};

TEST(InotifyListWatch, SeesEveryWayOfWritingTheListAndNothingElse) {
  const Write cases[] = {
      {"a new file renamed over it",
       [](const TempDir& d) {
         WriteBytes(d / "L.DAT.new", "new\r\n");
         std::rename((d / "L.DAT.new").c_str(), (d / "L.DAT").c_str());
       },
       true},
      {"emptied and written", [](const TempDir& d) { WriteBytes(d / "L.DAT", "again\r\n"); }, true},
      {"an append",
       [](const TempDir& d) {
         const int fd = ::open((d / "L.DAT").c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, "more\r\n", 6), 6);
         ::close(fd);
       },
       true},
      {"removed", [](const TempDir& d) { ::unlink((d / "L.DAT").c_str()); }, true},
      {"made again", [](const TempDir& d) { WriteBytes(d / "L.DAT", "back\r\n"); }, true},
      {"another file in the directory", [](const TempDir& d) { WriteBytes(d / "OTHER", "x"); },
       false},
      {"a save's temporary made and removed",
       [](const TempDir& d) {
         WriteBytes(d / ".vemo-save-AbC123", "x");
         ::unlink((d / ".vemo-save-AbC123").c_str());
       },
       false},
      {"nothing", [](const TempDir&) {}, false},
      // Only the watch on the file itself sees this, and it must be on the
      // file made again above, not on the removed one.
      {"a write through another name in another directory",
       [](const TempDir& d) {
         ::mkdir((d / "elsewhere").c_str(), 0700);
         ASSERT_EQ(::link((d / "L.DAT").c_str(), (d / "elsewhere/L2").c_str()), 0);
         const int fd = ::open((d / "elsewhere/L2").c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, "x\r\n", 3), 3);
         ::close(fd);
       },
       true},
  };
  TempDir dir;
  WriteBytes(dir / "L.DAT", "one\r\n");
  InotifyListWatch watch(dir / "L.DAT");
  ASSERT_GE(watch.descriptor(), 0) << "no inotify on this system";
  EXPECT_FALSE(Readable(watch.descriptor())) << "readable before anything happened";
  ForEachCase(cases, [&](const Write& c) {
    c.act(dir);
    EXPECT_EQ(watch.TakeActivity(), c.activity);
    EXPECT_FALSE(watch.TakeActivity()) << "the same activity twice";
    EXPECT_FALSE(Readable(watch.descriptor())) << "left readable: the wait would spin";
  });
}

// Writes to a file beside the list do not even wake the wait: a log
// written next to it, or a tracer's log of vemo's own calls, would
// otherwise wake it at every line, for ever.
TEST(InotifyListWatch, WritesToAFileBesideTheListDoNotWakeTheWait) {
  TempDir dir;
  WriteBytes(dir / "L.DAT", "one\r\n");
  WriteBytes(dir / "beside.log", "first line\n");
  InotifyListWatch watch(dir / "L.DAT");
  ASSERT_GE(watch.descriptor(), 0) << "no inotify on this system";
  const int fd = ::open((dir / "beside.log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  for (int line = 0; line < 3; ++line) ASSERT_EQ(::write(fd, "more\n", 5), 5);
  ::close(fd);
  EXPECT_FALSE(Readable(watch.descriptor())) << "woken by another file's writes";
  EXPECT_FALSE(watch.TakeActivity());
}

// Stopped for the way out, the watch holds no watch in the kernel: writes
// are no activity, and what was queued before is gone with it. Resumed,
// it sees every way of writing again, the name, its links' end and the file.
TEST(InotifyListWatch, StoppedItSeesNothingAndResumedItSeesAllAgain) {
  TempDir dir;
  ::mkdir((dir / "real").c_str(), 0700);
  WriteBytes(dir / "real/L.DAT", "one\r\n");
  ASSERT_EQ(::symlink("real/L.DAT", (dir / "L.DAT").c_str()), 0);
  InotifyListWatch watch(dir / "L.DAT");
  ASSERT_GE(watch.descriptor(), 0) << "no inotify on this system";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first stop" : "second stop");
    watch.Suspend();
    WriteBytes(dir / "real/L.DAT", "two\r\n");
    WriteBytes(dir / "real/L.DAT.new", "three\r\n");
    std::rename((dir / "real/L.DAT.new").c_str(), (dir / "real/L.DAT").c_str());
    EXPECT_FALSE(watch.TakeActivity()) << "a stopped watch still watches";
    watch.Resume();
    EXPECT_FALSE(watch.TakeActivity());
    WriteBytes(dir / "real/L.DAT", "four\r\n");
    EXPECT_TRUE(watch.TakeActivity()) << "the file made while stopped is not watched";
    WriteBytes(dir / "real/L.DAT.new", "five\r\n");
    std::rename((dir / "real/L.DAT.new").c_str(), (dir / "real/L.DAT").c_str());
    EXPECT_TRUE(watch.TakeActivity()) << "the name at the links' end is not watched";
  }
}

// The links' end the start found already (the instance lock's) is watched
// as the one the watch looks up itself: a file renamed over the name there
// is activity, a file beside it none. Only a watch resumed later looks the
// end up again, as a link may point elsewhere by then.
TEST(InotifyListWatch, TheLinksEndGivenIsWatchedAsTheOneLookedUp) {
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "given" : "looked up");
    TempDir dir;
    ::mkdir((dir / "real").c_str(), 0700);
    WriteBytes(dir / "real/L.DAT", "one\r\n");
    ASSERT_EQ(::symlink("real/L.DAT", (dir / "L.DAT").c_str()), 0);
    int lookups = 0;
    const FaultHook counting = [&lookups](std::string_view call) {
      lookups += call == "realpath";
      return 0;
    };
    std::optional<InotifyListWatch> watch;
    if (given)
      watch.emplace(dir / "L.DAT", dir / "real/L.DAT", counting);
    else
      watch.emplace(dir / "L.DAT", counting);
    ASSERT_GE(watch->descriptor(), 0) << "no inotify on this system";
    EXPECT_EQ(lookups, given ? 0 : 1);
    WriteBytes(dir / "real/OTHER", "x");
    EXPECT_FALSE(watch->TakeActivity());
    WriteBytes(dir / "real/L.DAT.new", "two\r\n");
    std::rename((dir / "real/L.DAT.new").c_str(), (dir / "real/L.DAT").c_str());
    EXPECT_TRUE(watch->TakeActivity()) << "the name at the links' end is not watched";
    watch->Suspend();
    watch->Resume();
    EXPECT_EQ(lookups, given ? 1 : 2);
  }
}

// A watch that cannot be had (the user's inotify instances or watches used
// up) has no descriptor, keeps none open and sees nothing: the list runs on
// and takes another program's writes at the save. One whose links cannot
// be resolved still watches the name it was given; a read that fails loses
// nothing, the next one takes what came.
TEST(InotifyListWatch, AFailedCallLeavesAWatchThatIsUsableOrNone) {
  struct Case {
    const char* call;
    int error;
    bool watching;
  };
  const Case cases[] = {
      {"inotify_init1", EMFILE, false},
      {"inotify_add_watch", ENOSPC, false},
      {"realpath", ENOMEM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    TempDir dir;
    WriteBytes(dir / "L.DAT", "one\r\n");
    const int before = OpenDescriptors();
    InotifyListWatch watch(dir / "L.DAT",
                           [&c](std::string_view call) { return call == c.call ? c.error : 0; });
    EXPECT_EQ(watch.descriptor() >= 0, c.watching);
    if (!c.watching) {
      EXPECT_EQ(OpenDescriptors(), before) << "a descriptor left open";
    }
    WriteBytes(dir / "L.DAT.new", "two\r\n");
    std::rename((dir / "L.DAT.new").c_str(), (dir / "L.DAT").c_str());
    EXPECT_EQ(watch.TakeActivity(), c.watching);
  }

  TempDir dir;
  WriteBytes(dir / "L.DAT", "one\r\n");
  bool reads_fail = false;
  InotifyListWatch watch(dir / "L.DAT", [&reads_fail](std::string_view call) {
    return call == "read" && reads_fail ? EIO : 0;
  });
  ASSERT_GE(watch.descriptor(), 0) << "no inotify on this system";
  WriteBytes(dir / "L.DAT", "two\r\n");
  reads_fail = true;
  EXPECT_FALSE(watch.TakeActivity());
  reads_fail = false;
  EXPECT_TRUE(watch.TakeActivity()) << "the activity was lost with the failed read";
}

}  // namespace
}  // namespace vemo
