// Where the data file named on the command line would live: a directory that
// is missing or is no directory is reported before the program starts.
#include "cli/data_file_option.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "support/case_table.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

TEST(DataFileOption, AMissingDirectoryOrOneThatIsAFileIsReportedAndNothingElse) {
  const TempDir dir("vemo-option");
  WriteBytes(dir / "plain", "not a directory\n");
  ASSERT_EQ(::mkdir((dir / "tasks").c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"a directory that exists", dir / "tasks/VEMO.DAT", std::nullopt},
      {"a file not made yet in it", dir / "tasks/NEW.DAT", std::nullopt},
      {"the working directory", "VEMO.DAT", std::nullopt},
      {"a missing directory", dir / "gone/VEMO.DAT",
       "the directory " + dir / "gone" + " for " + dir / "gone/VEMO.DAT" + " does not exist"},
      {"a file named as the directory", dir / "plain/VEMO.DAT",
       dir / "plain" + " in " + dir / "plain/VEMO.DAT" + " is not a directory"},
      {"a path that goes through a file", dir / "plain/sub/VEMO.DAT",
       dir / "plain/sub" + " in " + dir / "plain/sub/VEMO.DAT" + " is not a directory"},
  };
  ForEachCase(cases, [](const Case& c) { EXPECT_EQ(DataDirectoryProblem(c.path), c.problem); });
}

}  // namespace
}  // namespace vemo
