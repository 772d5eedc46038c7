#include "platform/posix/files/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace vemo {

SystemCallResult<int> CreateUniqueFile(int dir_fd, std::string_view prefix, std::string& name,
                                       const FaultHook& fault) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::minstd_rand random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const auto made = SystemCall(fault, "mkstemp", [&] {
      return ::openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    });
    if (made.error() != EEXIST) return made;
  }
  return SystemCallResult<int>::Failed(EEXIST);
}

int WriteAll(int fd, std::string_view bytes, const FaultHook& fault) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto put = SystemCall(
        fault, "write", [&] { return ::write(fd, bytes.data() + written, bytes.size() - written); },
        OnInterrupt::kRetry);
    if (!put.ok()) return put.error();
    written += static_cast<std::size_t>(put.value());
  }
  return 0;
}

void SyncDirectory(int dir_fd) {
  // The descriptor a save holds may be a bare path; fsync needs an open one.
  const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace vemo
