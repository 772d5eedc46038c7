// The real-time signals while the terminal's signals are installed, in a
// child process of its own: blocked, each one wakes the wait through its
// descriptor and becomes the stop signal instead of ending the process; once
// the signals are uninstalled the mask is as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/terminal/terminal_signals.h"

namespace vemo {
namespace {

namespace signals = terminal_signals;

// Each check in the child is an exit status of its own.
int RunChild() {
  sigset_t before;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  if (!signals::Install()) return 10;
  for (const int sig : {SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    std::raise(sig);  // blocked: the process goes on
    pollfd woken{signals::RealTimeSignalFd(), POLLIN, 0};
    if (poll(&woken, 1, 1000) != 1) return 11;
    signals::TakeEvents();
    if (signals::TakeStopSignal() != sig) return 12;
    if (signals::TakeStopSignal() != 0) return 13;
  }
  std::raise(SIGRTMIN + 1);  // came after the last wait: dropped at the end
  signals::Uninstall();
  sigset_t after;
  sigprocmask(SIG_SETMASK, nullptr, &after);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    if (sigismember(&after, sig) != sigismember(&before, sig)) return 14;
  if (signals::TakeStopSignal() != 0) return 15;
  return 0;
}

TEST(RealTimeSignals, AreStopSignalsReadAtTheWaitAndTheMaskIsPutBack) {
  const pid_t child = fork();
  if (child == 0) _exit(RunChild());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed, from 10";
}

}  // namespace
}  // namespace vemo
