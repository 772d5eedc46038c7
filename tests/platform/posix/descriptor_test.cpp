#include "platform/posix/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace vemo {
namespace {

// A descriptor is closed once, by its last holder, through the hook it was
// given: a moved one is closed by where it went, an early Close() gives the
// hook's errno and leaves the destructor nothing, a released one is the
// caller's, and Reset closes the one held before.
TEST(DescriptorTest, ClosesOnceByItsLastHolderThroughItsHook) {
  int closes = 0;
  const FaultHook hook = [&closes](std::string_view name) {
    if (name != "close") return 0;
    ++closes;
    return EIO;
  };
  const auto open_null = [] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); };
  const auto is_open = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
  int fd = -1;
  {
    Descriptor first{open_null(), hook};
    fd = first.get();
    Descriptor second = std::move(first);
    Descriptor last;
    last = std::move(second);
    EXPECT_TRUE(is_open(fd));
    EXPECT_EQ(last.Close(), EIO);
    EXPECT_FALSE(is_open(fd));
    EXPECT_EQ(last.Close(), 0) << "nothing is held any more";
  }
  EXPECT_EQ(closes, 1);
  {
    Descriptor held{open_null(), hook};
    fd = held.Release();
  }
  EXPECT_TRUE(is_open(fd)) << "a released descriptor was closed";
  ::close(fd);
  {
    Descriptor held{open_null(), hook};
    fd = held.get();
    held.Reset(open_null());
    EXPECT_FALSE(is_open(fd));
  }
  EXPECT_EQ(closes, 3);
}

}  // namespace
}  // namespace vemo
