// Loaded with LD_PRELOAD into the real binary: once the first write to
// standard output is done, the process sends itself the signal that
// VEMO_SIGNAL_AFTER_FIRST_WRITE names by number, as one sent from outside
// in the moment after the first frame would come.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static bool sent = false;
  const ssize_t written = next(fd, buf, n);
  if (fd == STDOUT_FILENO && written > 0 && !sent) {
    sent = true;
    if (const char* number = std::getenv("VEMO_SIGNAL_AFTER_FIRST_WRITE"))
      kill(getpid(), std::atoi(number));
  }
  return written;
}
