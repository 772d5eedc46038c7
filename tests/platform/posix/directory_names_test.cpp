// The listing the scans beside the data file decide from: every name once,
// however many answers of the kernel the directory takes, and nothing at
// all when any step fails, without a descriptor left open either way.
#include "platform/posix/directory_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/descriptor.h"
#include "support/open_descriptors.h"
#include "support/temp_files.h"

namespace vemo {
namespace {

// Names long enough that a thousand of them take several answers of one
// read's size (each record some 72 bytes).
std::vector<std::string> MakeNames(const TempDir& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back("VEMO.DAT.vemo-copy-" + std::to_string(i) + std::string(40, 'x'));
    WriteBytes(dir / names.back(), "");
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NamesInDirectory, EveryNameOnceHoweverManyReadsItTakes) {
  for (const int count : {0, 3, 1200}) {
    SCOPED_TRACE(count);
    TempDir dir;
    const std::vector<std::string> made = MakeNames(dir, count);
    int reads = 0;
    const FaultHook counting = [&reads](std::string_view call) {
      reads += call == "getdents64";
      return 0;
    };
    const Descriptor at{::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    const int before = OpenDescriptors();
    std::optional<std::vector<std::string>> names = NamesInDirectory(at.get(), counting);
    EXPECT_EQ(OpenDescriptors(), before);
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, made);  // "." and ".." are no names
    if (count == 1200) {
      EXPECT_GT(reads, 2) << "the directory fits one read: no test of the loop";
    }
  }
}

// A listing cut short at any read is no listing: a scan deciding from
// half the names would take a copy's absence for a fact.
TEST(NamesInDirectory, AnyFailedStepIsNoListingAndLeavesNoDescriptor) {
  TempDir dir;
  MakeNames(dir, 1200);
  const Descriptor at{::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  struct Case {
    const char* call;
    int nth;  // which call of that name fails, from 1
  };
  for (const Case c :
       {Case{"openat", 1}, Case{"getdents64", 1}, Case{"getdents64", 2}, Case{"getdents64", 3}}) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
    int seen = 0;
    const FaultHook fail = [&](std::string_view call) {
      return call == c.call && ++seen == c.nth ? EIO : 0;
    };
    const int before = OpenDescriptors();
    EXPECT_FALSE(NamesInDirectory(at.get(), fail));
    EXPECT_EQ(OpenDescriptors(), before);
  }
  EXPECT_FALSE(NamesInDirectory(-1, {})) << "no directory";
}

}  // namespace
}  // namespace vemo
