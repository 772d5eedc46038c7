#include "platform/posix/system_call.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "support/case_table.h"

namespace vemo {
namespace {

// A call that fails with each errno in turn, then returns 7.
struct ScriptedCall {
  std::vector<int> failures;
  int runs = 0;
  int operator()() {
    if (runs < static_cast<int>(failures.size())) {
      errno = failures[static_cast<std::size_t>(runs++)];
      return -1;
    }
    ++runs;
    return 7;
  }
};

TEST(SystemCallTest, RetriesOnlyInterruptsAndKeepsTheErrnoOfTheFailure) {
  struct Case {
    const char* what;
    std::vector<int> failures;
    OnInterrupt interrupt;
    int hook_error;  // what the hook fails the first attempt with, 0 for none
    int want_error;
    int want_runs;
  };
  const Case cases[] = {
      {"done at once", {}, OnInterrupt::kRetry, 0, 0, 1},
      {"interrupts retried", {EINTR, EINTR}, OnInterrupt::kRetry, 0, 0, 3},
      {"an interrupt reported", {EINTR}, OnInterrupt::kReport, 0, EINTR, 1},
      {"another errno never retried", {ENOSPC, EINTR}, OnInterrupt::kRetry, 0, ENOSPC, 1},
      {"an interrupt, then another errno", {EINTR, EIO}, OnInterrupt::kRetry, 0, EIO, 2},
      {"the hook fails it unrun", {}, OnInterrupt::kRetry, EACCES, EACCES, 0},
      {"the hook's interrupt is not retried", {}, OnInterrupt::kRetry, EINTR, EINTR, 0},
  };
  ForEachCase(cases, [&](const Case& c) {
    ScriptedCall call{c.failures};
    std::vector<std::string> asked;
    // Fails only the first attempt, so a wrongly retried failure shows as a
    // run of the call, not as a loop.
    const FaultHook hook = [&](std::string_view name) {
      asked.emplace_back(name);
      return asked.size() == 1 ? c.hook_error : 0;
    };
    const auto result = SystemCall(hook, "write", std::ref(call), c.interrupt);
    EXPECT_EQ(result.ok(), c.want_error == 0);
    EXPECT_EQ(result.error(), c.want_error);
    EXPECT_EQ(result.value(), c.want_error == 0 ? 7 : -1);
    EXPECT_EQ(call.runs, c.want_runs);
    // Asked once before each attempt, under the call's own name.
    EXPECT_EQ(asked, std::vector<std::string>(std::max(c.want_runs, 1), "write"));
  });
}

TEST(SystemCallTest, TheErrnoIsKeptPastLaterCallsThatChangeIt) {
  const auto opened = SystemCall([] { return ::open("/nonexistent/vemo", O_RDONLY); });
  errno = 0;
  ::close(-1);  // sets EBADF
  EXPECT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), ENOENT);
}

TEST(SystemCallTest, CloseDescriptorClosesEvenWhenTheHookFailsIt) {
  for (const int hook_error : {0, ENOSPC}) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto closed = CloseDescriptor(
        [hook_error](std::string_view name) { return name == "close" ? hook_error : 0; }, fd);
    EXPECT_EQ(closed.error(), hook_error);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is still open";
    EXPECT_EQ(errno, EBADF);
  }
}

}  // namespace
}  // namespace vemo
