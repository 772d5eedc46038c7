// The keys' side of the tty: reading what has arrived and waiting for more.
//
// The input is looked at (poll) only when the last look is not fresh: a
// wait that saw it ready is read at once, and input found empty a moment ago
// is taken as still empty (input_look.h), so the many service points of one
// key cost no system call each. A tty that hangs up or reads end-of-file is
// gone for good.
#pragma once

#include <string>
#include <utility>

#include "platform/terminal/input_look.h"

namespace vemo {

class TtyInput {
 public:
  // The bytes that have arrived, without waiting. signal_fd (readable once
  // a stop signal came that no handler took, -1 for none) is looked at with
  // the input: keys that keep coming never let the program wait, so the
  // read stops there, and TakeSignalSeen() tells.
  std::string Read(int signal_fd = -1);
  bool TakeSignalSeen() { return std::exchange(signal_seen_, false); }
  // What ended a wait besides the input.
  struct Woken {
    bool wake_fd = false;     // one may hold a wake-up: readable, or a signal cut the wait short
    bool watched_fd = false;  // readable
  };
  // Sleeps until input arrives, one of wake_fds or watched_fd is readable
  // or timeout_ms passes (-1: no timeout). watched_fd (the data file's
  // watch, -1 for none) only ends the wait: its owner reads it.
  Woken Wait(int timeout_ms, const int (&wake_fds)[2], int watched_fd = -1);
  // Nothing is known about the input any more: what was typed may have been
  // flushed.
  void Forget() { look_.Forget(); }
  bool hung_up() const { return hung_up_; }

 private:
  InputLook look_;
  bool hung_up_ = false;
  bool signal_seen_ = false;
};

}  // namespace vemo
