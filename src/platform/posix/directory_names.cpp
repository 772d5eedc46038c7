#include "platform/posix/directory_names.h"

#include <dirent.h>
#include <fcntl.h>

#include <cstddef>
#include <cstring>

#include "platform/posix/descriptor.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// The names in one answer of getdents64, which packs its records one after
// another, each its own length long.
void TakeNames(const char* records, std::size_t size, std::vector<std::string>& names) {
  for (std::size_t at = 0; at < size;) {
    const auto* entry = reinterpret_cast<const dirent64*>(records + at);
    if (entry->d_reclen == 0) return;  // never from the kernel; no endless loop either way
    at += entry->d_reclen;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
  }
}

}  // namespace

// The directory stream of the C library would add a look at the
// descriptor's flags, a second close-on-exec, a check that it is a
// directory and a buffer on the heap: the open below says all of that.
std::optional<std::vector<std::string>> NamesInDirectory(int dir_fd, const FaultHook& fault) {
  const Descriptor listed{
      SystemCall(fault, "openat",
                 [dir_fd] { return ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); })
          .value(),
      fault};
  if (!listed.valid()) return std::nullopt;
  alignas(dirent64) char records[32768];
  std::vector<std::string> names;
  for (;;) {
    // A short answer is not yet the end: only an empty one is.
    const auto got = SystemCall(
        fault, "getdents64", [&] { return ::getdents64(listed.get(), records, sizeof records); },
        OnInterrupt::kRetry);
    if (!got.ok()) return std::nullopt;
    if (got.value() == 0) return names;
    TakeNames(records, static_cast<std::size_t>(got.value()), names);
  }
}

}  // namespace vemo
