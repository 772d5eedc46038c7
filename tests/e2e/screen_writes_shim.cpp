// Loaded with LD_PRELOAD into the real binary: every write to standard
// output is also appended to the file VEMO_SCREEN_WRITES names, as its
// length in decimal, a newline and its bytes, so that a test sees where
// each write of the screen began and ended. Without the variable it only
// passes the calls on.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

Write Next() {
  static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  return next;
}

int Log() {
  static const int fd = [] {
    const char* path = std::getenv("VEMO_SCREEN_WRITES");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  return fd;
}

void Record(const void* bytes, ssize_t length) {
  char head[24];
  const int size = std::snprintf(head, sizeof head, "%zd\n", length);
  Next()(Log(), head, static_cast<size_t>(size));
  Next()(Log(), bytes, static_cast<size_t>(length));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  const ssize_t written = Next()(fd, buf, n);
  if (fd == STDOUT_FILENO && written > 0 && Log() >= 0) Record(buf, written);
  return written;
}
