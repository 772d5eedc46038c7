#include "platform/posix/system_call.h"

#include <unistd.h>

namespace vemo {

SystemCallResult<int> CloseDescriptor(const FaultHook& fault, int fd) {
  const int hook_error = FaultOf(fault, "close");
  const auto closed = SystemCall([fd] { return ::close(fd); });
  return hook_error ? SystemCallResult<int>::Failed(hook_error) : closed;
}

}  // namespace vemo
