// Loaded with LD_PRELOAD into the real binary: every ftruncate and fsync
// waits VEMO_SLOW_SAVE_MS milliseconds first, so that a kill sent during a
// save lands between its steps as it would on a slow disk.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

void Wait() {
  static const long ms = [] {
    const char* value = std::getenv("VEMO_SLOW_SAVE_MS");
    return value ? std::atol(value) : 0L;
  }();
  if (ms <= 0) return;
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int ftruncate(int fd, off_t length) {
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  Wait();
  return next(fd, length);
}

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  Wait();
  return next(fd);
}
