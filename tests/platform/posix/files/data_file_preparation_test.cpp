// The data file made ready at the start, from one listing of its directory:
// both scans see every name in it, each decides only for its own names, and
// a writer's guard, taken under any path to the file, keeps its temporary
// and its copy.
#include "platform/posix/files/data_file_preparation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/posix/files/save_copy_record.h"
#include "platform/posix/files/write_guard.h"
#include "platform/posix/instance_lock.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

constexpr char kStale[] = ".VEMO.DAT.vemo-save-AbC123";
constexpr char kCopy[] = "VEMO.DAT.vemo-copy-AbC123";

std::string Text(char letter, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += letter + std::to_string(i) + "\r\n";
  text.resize(size);
  return text;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What a save killed after its first block and a save killed before its
// rename leave in dir: the list cut, its copy, and a temporary.
const std::string kOld = Text('o', 3 * kSaveCopyBlock + 100);
void LeaveKilledSaves(const std::string& dir) {
  const std::string file = dir + "/VEMO.DAT";
  const std::string new_bytes = Text('n', 2 * kSaveCopyBlock + 10);
  WriteBytes(file, kOld);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  WriteBytes(dir + "/" + kCopy, kOld + SaveCopyTrailer(kOld, new_bytes, st.st_dev, st.st_ino));
  WriteBytes(file, new_bytes.substr(0, kSaveCopyBlock) + kOld.substr(kSaveCopyBlock));
  WriteBytes(dir + "/" + kStale, "half a save");
}

// One listing for both scans: the temporary and the copy are both seen,
// and a listing that fails leaves both for the next start.
TEST(PrepareDataFile, OneListingServesBothScansAndAFailedOneLeavesBothForTheNextStart) {
  TempDir dir;
  const std::string file = dir / "VEMO.DAT";
  LeaveKilledSaves(dir.path());
  const InstanceLock lock(file);
  ASSERT_EQ(lock.state(), InstanceLock::State::kHeld);
  const std::vector<std::string> left = {".VEMO.DAT.vemo-lock", kStale, "VEMO.DAT", kCopy};

  EXPECT_TRUE(PrepareDataFile(file, lock, [](std::string_view c) {
                return c == "getdents64" ? EIO : 0;
              }).empty());
  EXPECT_EQ(Names(dir.path()), left);

  int reads = 0;
  const std::vector<std::string> told = PrepareDataFile(file, lock, [&](std::string_view c) {
    reads += c == "getdents64";
    return 0;
  });
  EXPECT_EQ(reads, 2) << "one listing: one answer and its end";
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("cut short"), std::string::npos) << told[0];
  EXPECT_TRUE(ReadBytes(file) == kOld);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".VEMO.DAT.vemo-lock", "VEMO.DAT"}));
}

// The guard is the one a writer takes through whatever path it was given:
// held, the writer's temporary and its copy stay, the file as the writer
// has it (its save is under way, not cut short); let go, the next start
// repairs the file and removes both. Reached through a link, both scans
// work beside the file at the link's end.
TEST(PrepareDataFile, AWritersGuardUnderAnyPathKeepsItsTemporaryAndItsCopy) {
  struct Case {
    const char* name;
    const char* given;  // the path the program is started with, in the test's directory
  };
  for (const Case c : {Case{"the file itself", "real/VEMO.DAT"},
                       Case{"a link to it in another directory", "LINK.DAT"},
                       Case{"a link to its directory", "linked/VEMO.DAT"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string real = dir / "real";
    fs::create_directory(real);
    LeaveKilledSaves(real);
    fs::create_symlink("real/VEMO.DAT", dir / "LINK.DAT");
    fs::create_directory_symlink("real", dir / "linked");
    const std::string given = dir / c.given;
    const InstanceLock lock(given);
    ASSERT_EQ(lock.state(), InstanceLock::State::kHeld);
    {
      // Another writer's guard, as --add takes it through its own path.
      const Descriptor writer{
          ::open(WriteGuardPath(given).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
      ASSERT_EQ(flock(writer.get(), LOCK_EX | LOCK_NB), 0);
      const std::string writing = ReadBytes(real + "/VEMO.DAT");
      EXPECT_TRUE(PrepareDataFile(given, lock, {}, 0).empty());
      EXPECT_TRUE(ReadBytes(real + "/VEMO.DAT") == writing) << "a running save was undone";
      EXPECT_TRUE(fs::exists(real + "/" + kStale)) << "a running writer's temporary was removed";
      EXPECT_TRUE(fs::exists(real + "/" + kCopy)) << "a running writer's copy was taken";
      ::unlink(WriteGuardPath(given).c_str());
    }
    EXPECT_EQ(PrepareDataFile(given, lock, {}, 0).size(), 1u);
    EXPECT_TRUE(ReadBytes(real + "/VEMO.DAT") == kOld);
    EXPECT_EQ(Names(real), (std::vector<std::string>{".VEMO.DAT.vemo-lock", "VEMO.DAT"}));
  }
}

// The start takes the guard beside the place the instance lock found; a
// one-shot --add takes it beside the place it finds itself. They must meet
// at one guard file however the list is named, or the start's scans run
// beside a writer they cannot see.
TEST(PrepareDataFile, TheStartsGuardIsTheOneAnotherWriterTakes) {
  struct Case {
    const char* name;
    const char* given;  // in the test's directory, which is the working one
  };
  const std::vector<Case> cases = {
      {"a plain name", "VEMO.DAT"},
      {"a name in a directory", "real/VEMO.DAT"},
      {"a link to the file", "LINK.DAT"},
      {"a link to its directory", "linked/VEMO.DAT"},
      {"a relative link in a directory", "real/UP.DAT"},
      {"a link reached through ..", "linked/../LINK.DAT"},
      {"a link to nothing", "DANGLING.DAT"},
      {"a file not made yet", "real/NEW.DAT"},
  };
  TempDir dir;
  fs::create_directory(dir / "real");
  WriteBytes(dir / "VEMO.DAT", "");
  WriteBytes(dir / "real/VEMO.DAT", "");
  fs::create_symlink("real/VEMO.DAT", dir / "LINK.DAT");
  fs::create_directory_symlink("real", dir / "linked");
  fs::create_symlink("../VEMO.DAT", dir / "real/UP.DAT");
  fs::create_symlink("nowhere/VEMO.DAT", dir / "DANGLING.DAT");
  const fs::path was = fs::current_path();
  fs::current_path(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InstanceLock lock(c.given);
    ASSERT_EQ(lock.state(), InstanceLock::State::kHeld);
    EXPECT_EQ(WriteGuardPath(lock.RealDataFile()), WriteGuardPath(c.given));
    EXPECT_EQ(lock.RealDataFile().front(), '/') << "a later change of directory must not move it";
  }
  fs::current_path(was);
}

}  // namespace
}  // namespace vemo
