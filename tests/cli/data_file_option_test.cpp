// The data file's directory, looked at before the screen is taken: a
// missing one or one that is no directory is said in plain words at once;
// any other failure to look is left to the load and the save, which name
// the file and the system's reason.
#include "cli/data_file_option.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_files.h"

namespace vemo {
namespace {

TEST(DataDirectoryProblem, AMissingPlaceOrNoDirectoryIsSaidAndNothingElse) {
  TempDir dir;
  WriteBytes(dir / "plain", "");
  ASSERT_EQ(::mkdir((dir / "tasks").c_str(), 0700), 0);
  const std::string listed = dir / "tasks/VEMO.DAT";
  struct Case {
    std::string path;
    int fault;  // the errno the directory's stat fails with, 0 for none
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {listed, 0, std::nullopt},
      {dir / "missing/VEMO.DAT", 0,
       "the directory " + (dir / "missing") + " for " + (dir / "missing/VEMO.DAT") +
           " does not exist"},
      {dir / "plain/VEMO.DAT", 0,
       (dir / "plain") + " in " + (dir / "plain/VEMO.DAT") + " is not a directory"},
      {dir / "plain/sub/VEMO.DAT", 0,
       (dir / "plain/sub") + " in " + (dir / "plain/sub/VEMO.DAT") + " is not a directory"},
      {listed, ENOENT, "the directory " + (dir / "tasks") + " for " + listed + " does not exist"},
      {listed, ENOTDIR, (dir / "tasks") + " in " + listed + " is not a directory"},
      {listed, EACCES, std::nullopt},
      {listed, EIO, std::nullopt},
  };
  for (const Case& c : cases) {
    const int fault = c.fault;
    EXPECT_EQ(DataDirectoryProblem(
                  c.path, [fault](std::string_view call) { return call == "stat" ? fault : 0; }),
              c.problem)
        << c.path << ", stat failing with " << c.fault;
  }
}

}  // namespace
}  // namespace vemo
