// Signals for the terminal backend.
//
// One table in terminal_signals.cpp says what each signal does. The handlers
// only note the signal and count a wake-up on an eventfd (the self-pipe's
// pattern in one descriptor), which wakes the backend's poll(); the
// real-time signals are blocked and wake it through a signalfd instead. The
// wait loop then acts on it (re-lay, suspend, redraw,
// or hand a stop signal to the shell, which saves and ends). The exception
// is a crash (SIGSEGV, SIGABRT, SIGQUIT, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS, std::terminate): there is no loop to return to, so the handler
// writes the reset sequences prepared in advance, puts the tty modes back
// and dies by the same signal. SIGPIPE and SIGXFSZ are ignored for the whole
// run: the write that caused them fails instead.
#pragma once

#include <termios.h>

#include <string>

namespace vemo::terminal_signals {

// Ignores the signals the table ignores and installs the terminate
// handler, which reports the reason and exits with status 1; main calls it
// first, so that a write to a closed pipe fails with EPIPE from the start.
void SetUpForTheWholeRun();
// Before the terminal changes: the crash handlers of the signals the
// program's own instructions raise, and every other handled signal blocked
// with one call, so that one sent before Install is held, not lost or
// acted on by default.
void Hold();
// Holds first, when Hold has not run; opens the wake-up descriptor,
// installs every other handler (the real-time signals stay blocked and are
// read from RealTimeSignalFd instead) and unblocks the rest, so that what
// was held is handled now. False, with errno set, when the descriptor
// cannot be made (none left), as the wait would then sleep through a
// signal; the signals stay held until Uninstall.
bool Install();
// Puts the default dispositions and the signal mask back, but for the
// ignored signals.
void Uninstall();

// The handlers' wake-up descriptor, for poll().
int WakeFd();
// Readable when a real-time signal came, for poll() beside WakeFd(); -1
// when those signals have handlers that wake WakeFd() instead.
int RealTimeSignalFd();

struct Events {
  bool resized = false;
  bool suspend = false;
  bool continued = false;
};
// Empties the wake-ups and returns what happened since the last call; a
// real-time signal read meanwhile becomes the stop signal.
Events TakeEvents();

// Reads the real-time signals that came, without the other wake-ups: the
// last one becomes the stop signal.
void TakeRealTimeSignals();
// A stop signal that arrived since the last call, or 0.
int TakeStopSignal();
// Records a stop as if the signal had arrived (the terminal hung up).
void NoteStop(int signal_number);

// What the crash path writes and the tty modes it restores. The bytes are
// copied into static storage; the restore runs at most once until Arm is
// called again.
void Arm(const std::string& reset_bytes, const termios* saved_modes);
// Marks the terminal restored, so a later crash writes nothing.
void Disarm();
// The crash restore itself; async-signal-safe.
void RestoreNow();

// Suspends the process with the default SIGTSTP action (after the caller
// has restored the terminal) and returns once it is continued.
void StopSelf();

}  // namespace vemo::terminal_signals
