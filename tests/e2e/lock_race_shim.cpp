// Loaded with LD_PRELOAD into the real binary: just before the program makes
// its lock file, a child process makes it and locks it, as a second vemo
// that reached the list by another of its names would in that moment. The
// child lives as long as the program does.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace {

bool IsLockFile(const char* path) {
  const char* const suffix = ".vemo-lock";
  const std::size_t length = std::strlen(path);
  return length >= std::strlen(suffix) &&
         std::strcmp(path + length - std::strlen(suffix), suffix) == 0;
}

// Returns once the child holds the lock (or could not take it).
void TakeItFirst(int dir_fd, const char* path) {
  int ready[2];
  if (pipe(ready) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = openat(dir_fd, path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    const char state = fd >= 0 && fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 'h' : 'x';
    if (write(ready[1], &state, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char state = 0;
  if (child > 0 && read(ready[0], &state, 1) != 1) state = 0;
  close(ready[0]);
}

}  // namespace

extern "C" int openat(int fd, const char* file, int oflag, ...) {
  using OpenAt = int (*)(int, const char*, int, ...);
  static const auto next = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
  mode_t mode = 0;
  if (oflag & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, oflag);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static bool taken = false;
  if ((oflag & O_CREAT) && !taken && IsLockFile(file)) {
    taken = true;
    TakeItFirst(fd, file);
  }
  return next(fd, file, oflag, mode);
}
