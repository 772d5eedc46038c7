#include "store/quiet_thread.h"

#include <signal.h>

#include <new>
#include <system_error>
#include <utility>

namespace vemo {

std::thread StartQuietThread(std::function<void()> work) {
  // The new thread inherits the mask in force when it is made.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread worker;
  try {
    worker = std::thread(std::move(work));
  } catch (const std::system_error&) {
    // No thread to be had.
  } catch (const std::bad_alloc&) {
    // Nor the memory for one.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return worker;
}

}  // namespace vemo
