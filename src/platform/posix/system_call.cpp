#include "platform/posix/system_call.h"

#include <unistd.h>

namespace vemo {

SystemCallResult<int> CloseDescriptor(const FaultHook& fault, int fd) {
  const int hook_error = FaultOf(fault, "close");
  const auto closed = SystemCall([fd] { return ::close(fd); });
  return hook_error ? SystemCallResult<int>::Failed(hook_error) : closed;
}

int WriteAll(int fd, std::string_view bytes, const FaultHook& fault) {
  while (!bytes.empty()) {
    const auto put = SystemCall(
        fault, "write", [&] { return ::write(fd, bytes.data(), bytes.size()); },
        OnInterrupt::kRetry);
    if (!put.ok()) return put.error();
    if (put.value() == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(put.value()));
  }
  return 0;
}

}  // namespace vemo
