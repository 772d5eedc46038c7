/*
 * Makes, removes and makes durable the names a save needs, relative to a directory descriptor
 * instead of a path. Only CreateUniqueFile reports failure; the other two drop it.
 */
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
  // sizeof counts the closing zero byte, so the last of the 62 letters has index 61, sizeof - 2.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const auto made = SystemCall(fault, "mkstemp", [&] {
      // O_EXCL makes a name already there, even a link, fail with EEXIST instead of being opened.
      return ::openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    });
    // Only a taken name earns another try; success or another error goes straight back.
    if (made.error() != EEXIST) return made;
  }
  return SystemCallResult<int>::Failed(EEXIST);
}

void RemoveName(int dir_fd, const std::string& name, const FaultHook& fault) {
  SystemCall(fault, "unlinkat", [&] { return ::unlinkat(dir_fd, name.c_str(), 0); });
}

void SyncDirectory(int dir_fd) {
  // The descriptor a save holds may be a bare path; fsync needs an open one.
  const auto opened =
      SystemCall([dir_fd] { return ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (!opened.ok()) return;
  SystemCall([&] { return ::fsync(opened.value()); });
  CloseDescriptor({}, opened.value());
}

}  // namespace vemo
