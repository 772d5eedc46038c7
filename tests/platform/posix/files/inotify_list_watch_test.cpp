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

#include <cstdio>
#include <functional>

#include "support/case_table.h"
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

}  // namespace
}  // namespace vemo
