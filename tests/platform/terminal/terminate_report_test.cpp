// The terminate handler, in a child process of its own: the exception that
// led to std::terminate (or none) is reported on standard error, escaped,
// and the process exits with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/terminal/terminal_signals.h"

namespace vemo {
namespace {

struct Ending {
  int status = -1;
  std::string stderr_bytes;
};

// An exception leaving it calls std::terminate, as one leaving a destructor
// does; the test framework never sees it.
void RunWithoutUnwinding(const std::function<void()>& body) noexcept { body(); }

Ending EndingOf(const std::function<void()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    terminal_signals::SetUpForTheWholeRun();
    RunWithoutUnwinding(body);
    _exit(99);  // the body should never return
  }
  close(fds[1]);
  Ending ending;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    ending.stderr_bytes.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ending;
}

TEST(TerminateHandler, ReportsTheReasonEscapedAndExitsWithStatusOne) {
  const struct {
    std::function<void()> body;
    std::string report;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "vemo: out of memory\n"},
      {[] { throw std::runtime_error("bad \x1b]0;x\x07 name"); },
       "vemo: bad \\x1b]0;x\\x07 name\n"},
      {[] { throw 42; }, "vemo: unexpected error\n"},
      {[] { std::terminate(); }, "vemo: ended by std::terminate\n"},
  };
  for (const auto& c : cases) {
    const Ending ending = EndingOf(c.body);
    EXPECT_EQ(ending.status, 1) << c.report;
    EXPECT_EQ(ending.stderr_bytes, c.report);
  }
}

}  // namespace
}  // namespace vemo
