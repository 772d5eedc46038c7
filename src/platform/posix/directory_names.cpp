#include "platform/posix/directory_names.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/posix/descriptor.h"
#include "platform/posix/system_call.h"

namespace vemo {

std::optional<std::vector<std::string>> NamesInDirectory(int dir_fd, const FaultHook& fault) {
  Descriptor listed{
      SystemCall(fault, "openat",
                 [dir_fd] { return ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); })
          .value(),
      fault};
  if (!listed.valid()) return std::nullopt;
  DIR* stream = nullptr;
  if (!SystemCall(fault, "fdopendir", [&] {
         stream = ::fdopendir(listed.get());
         return stream != nullptr ? 0 : -1;
       }).ok())
    return std::nullopt;
  listed.Release();  // closed with the stream now
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(stream, ::closedir);
  std::vector<std::string> names;
  for (;;) {
    const dirent* entry = nullptr;
    // readdir answers a pointer, null both at the end and on a failure;
    // only a failure sets errno.
    const auto next = SystemCall(fault, "readdir", [&] {
      errno = 0;
      entry = ::readdir(dir.get());
      return entry != nullptr || errno == 0 ? 0 : -1;
    });
    if (!next.ok()) return std::nullopt;
    if (entry == nullptr) return names;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
}

}  // namespace vemo
