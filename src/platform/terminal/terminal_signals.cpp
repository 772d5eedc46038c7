#include "platform/terminal/terminal_signals.h"

#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/posix/report_text.h"

namespace vemo::terminal_signals {
namespace {

// The handlers' wake-up: a counter that poll() sees readable while not 0,
// one descriptor where a self-pipe would take two.
int wake_fd = -1;
// The real-time signals, blocked and read from here; -1 when they have
// handlers instead.
int real_time_fd = -1;
// The signal mask before Hold: what Install and Uninstall put back.
sigset_t mask_before;
bool held = false;
volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspend = 0;
volatile std::sig_atomic_t continued = 0;

char reset_buffer[512];
std::size_t reset_length = 0;
termios saved{};
bool saved_valid = false;
volatile std::sig_atomic_t armed = 0;

// What the program does with each signal whose default would end it or
// change the terminal under it. The real-time signals, SIGRTMIN to SIGRTMAX,
// are stop signals too; they are numbered only at run time, so Install adds
// them (see CatchRealTimeSignals).
enum class Action {
  kIgnore,  // nothing: the failed write reports the error instead
  kEvent,   // noted for the wait loop
  kStop,    // save the entries as Escape does, exit with 128 + the signal
  kCrash,   // restore the terminal and die by the same signal, unsaved
};
struct HandledSignal {
  int number;
  Action action;
};
constexpr HandledSignal kSignals[] = {
    // A reader of a printer FIFO that went away: EPIPE, a printer error.
    {SIGPIPE, Action::kIgnore},
    // A printer file over its size limit: EFBIG, a printer error.
    {SIGXFSZ, Action::kIgnore},
    {SIGWINCH, Action::kEvent},  // lay the screen out again
    {SIGTSTP, Action::kEvent},   // restore the terminal and stop
    {SIGCONT, Action::kEvent},   // draw everything again
    {SIGHUP, Action::kStop},     // the terminal went away
    {SIGINT, Action::kStop},
    {SIGTERM, Action::kStop},
    {SIGUSR1, Action::kStop},
    {SIGUSR2, Action::kStop},
    {SIGALRM, Action::kStop},
    {SIGVTALRM, Action::kStop},
    {SIGPROF, Action::kStop},
    {SIGXCPU, Action::kStop},  // the soft CPU limit: the hard one kills soon
    {SIGPOLL, Action::kStop},
    {SIGPWR, Action::kStop},
    {SIGSTKFLT, Action::kStop},
    {SIGQUIT, Action::kCrash},
    {SIGILL, Action::kCrash},
    {SIGTRAP, Action::kCrash},
    {SIGABRT, Action::kCrash},
    {SIGBUS, Action::kCrash},
    {SIGFPE, Action::kCrash},
    {SIGSEGV, Action::kCrash},
    {SIGSYS, Action::kCrash},
};

void Wake() {
  const std::uint64_t one = 1;
  // A counter at its maximum already holds a wake-up: losing this one loses
  // nothing.
  if (wake_fd >= 0 && write(wake_fd, &one, sizeof one) < 0) return;
}

void OnSignal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGWINCH: resized = 1; break;
    case SIGTSTP: suspend = 1; break;
    case SIGCONT: continued = 1; break;
    default: stop_signal = sig; break;
  }
  Wake();
  errno = saved_errno;
}

void OnCrash(int sig) {
  RestoreNow();
  // The handler was installed with SA_RESETHAND: once this returns, the
  // raised signal takes its default action and ends the process.
  std::raise(sig);
}

// An exception nobody catches, or one thrown while the stack unwinds: the
// terminal is put back from the prepared bytes, and the reason reported.
void OnTerminate() {
  RestoreNow();
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      Report("out of memory");
    } catch (const std::exception& error) {
      Report(error.what());
    } catch (...) {
      Report("unexpected error");
    }
  } else {
    Report("ended by std::terminate");
  }
  std::_Exit(1);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// The crash signals that the program's own instructions raise (abort()
// unblocks SIGABRT itself): a mask cannot hold them, so their handlers are
// in place before the terminal changes. SIGQUIT comes from outside.
bool RaisedFromWithin(const HandledSignal& handled) {
  return handled.action == Action::kCrash && handled.number != SIGQUIT;
}

void AddRealTimeSignals(sigset_t& set) {
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
}

bool OpenWakeFd() {
  if (wake_fd < 0) wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return wake_fd >= 0;
}

// A handler for each real-time signal would be some thirty calls at every
// start. Blocked, they never take their default (the end of the process,
// the terminal left raw); read from one descriptor that wakes the wait
// beside the handlers' one, each is the same stop signal as with a handler.
// Without that descriptor they get the handlers after all.
void CatchRealTimeSignals() {
  if (real_time_fd >= 0) return;
  sigset_t set;
  sigemptyset(&set);
  AddRealTimeSignals(set);
  real_time_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (real_time_fd >= 0) return;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnSignal, 0);
}

// Takes the real-time signals that came since the last call: the last one,
// or 0.
int ReadRealTimeSignals() {
  int last = 0;
  signalfd_siginfo taken[8];
  ssize_t n = 0;
  while (real_time_fd >= 0 && (n = read(real_time_fd, taken, sizeof taken)) > 0)
    last = static_cast<int>(taken[static_cast<std::size_t>(n) / sizeof taken[0] - 1].ssi_signo);
  return last;
}

}  // namespace

void SetUpForTheWholeRun() {
  for (const HandledSignal& handled : kSignals)
    if (handled.action == Action::kIgnore) Handle(handled.number, SIG_IGN, 0);
  std::set_terminate(OnTerminate);
}

void Hold() {
  if (held) return;
  sigset_t set;
  sigemptyset(&set);
  for (const HandledSignal& handled : kSignals) {
    if (RaisedFromWithin(handled))
      Handle(handled.number, OnCrash, SA_RESETHAND);
    else if (handled.action != Action::kIgnore)
      sigaddset(&set, handled.number);
  }
  AddRealTimeSignals(set);
  held = sigprocmask(SIG_BLOCK, &set, &mask_before) == 0;
}

// The ignored signals were set up by SetUpForTheWholeRun, at the start.
bool Install() {
  Hold();
  if (!OpenWakeFd()) return false;
  for (const HandledSignal& handled : kSignals) {
    if (RaisedFromWithin(handled)) continue;
    switch (handled.action) {
      case Action::kIgnore: break;
      // SA_RESTART keeps a resize from failing an unrelated read or write.
      case Action::kEvent: Handle(handled.number, OnSignal, SA_RESTART); break;
      case Action::kStop: Handle(handled.number, OnSignal, 0); break;
      case Action::kCrash: Handle(handled.number, OnCrash, SA_RESETHAND); break;
    }
  }
  CatchRealTimeSignals();
  // What came while held is taken now, by the handlers; the real-time
  // signals stay blocked while their descriptor reads them.
  if (held) {
    sigset_t mask = mask_before;
    if (real_time_fd >= 0) AddRealTimeSignals(mask);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
  }
  return true;
}

// The ignored signals stay ignored: the reports written after the terminal
// is restored go to a pipe that may be closed.
void Uninstall() {
  for (const HandledSignal& handled : kSignals)
    if (handled.action != Action::kIgnore) Handle(handled.number, SIG_DFL, 0);
  if (real_time_fd < 0) {
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, SIG_DFL, 0);
  } else {
    // Those that came since the last wait are dropped, as a handled one
    // that no wait took is; from here on they act by default again.
    ReadRealTimeSignals();
    close(real_time_fd);
    real_time_fd = -1;
  }
  if (held) sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  held = false;
}

int WakeFd() { return wake_fd; }

int RealTimeSignalFd() { return real_time_fd; }

Events TakeEvents() {
  // One read empties the counter; EAGAIN when it holds none.
  std::uint64_t wake_ups = 0;
  if (wake_fd >= 0 && read(wake_fd, &wake_ups, sizeof wake_ups) < 0) {
  }
  TakeRealTimeSignals();
  Events events;
  events.resized = resized != 0;
  events.suspend = suspend != 0;
  events.continued = continued != 0;
  resized = 0;
  suspend = 0;
  continued = 0;
  return events;
}

// The last stop signal is the one that counts, as with the handlers.
void TakeRealTimeSignals() {
  if (const int sig = ReadRealTimeSignals()) stop_signal = sig;
}

int TakeStopSignal() {
  const int sig = stop_signal;
  stop_signal = 0;
  return sig;
}

void NoteStop(int signal_number) { stop_signal = signal_number; }

void Arm(const std::string& reset_bytes, const termios* saved_modes) {
  reset_length = std::min(reset_bytes.size(), sizeof reset_buffer);
  std::memcpy(reset_buffer, reset_bytes.data(), reset_length);
  saved_valid = saved_modes != nullptr;
  if (saved_modes) saved = *saved_modes;
  armed = 1;
}

void Disarm() { armed = 0; }

void RestoreNow() {
  if (!armed) return;
  armed = 0;
  std::size_t done = 0;
  while (done < reset_length) {
    const ssize_t n = write(STDOUT_FILENO, reset_buffer + done, reset_length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (saved_valid) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

void StopSelf() {
  Handle(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(SIGTSTP);
  Handle(SIGTSTP, OnSignal, SA_RESTART);
}

}  // namespace vemo::terminal_signals
