// One system call as the file code makes it. It goes through the fault
// hook, so a test can fail any step with a chosen errno; an interrupted
// call is made again where the caller says it may be; and the errno of a
// failure is kept in the result at once, before a later call (a report's
// realpath, say) can change it.
//
//   const auto renamed = SystemCall(fault, "rename", [&] { return ::rename(from, to); });
//   if (!renamed.ok()) return renamed.error();
#pragma once

#include <cerrno>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/posix/fault_hook.h"

namespace vemo {

// What the call returned, or the errno it failed with.
template <class Value>
class SystemCallResult {
 public:
  static SystemCallResult Done(Value value) { return SystemCallResult(value, 0); }
  static SystemCallResult Failed(int error) { return SystemCallResult(Value(-1), error); }

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }    // 0 when ok()
  Value value() const { return value_; }  // -1 when not ok()

 private:
  SystemCallResult(Value value, int error) : value_(value), error_(error) {}

  Value value_;
  int error_;
};

// Whether a call that a signal interrupted (EINTR) is made again. Reads,
// writes and waits may be; close may not, since on Linux the descriptor is
// gone even when close reports EINTR.
enum class OnInterrupt { kReport, kRetry };

// Runs call, which returns -1 (or any negative value) with errno set on
// failure, unless the hook fails it first; a hook's failure is the result
// as it is and is never retried. The hook is asked again before each retry,
// so a test can count the attempts.
template <class Call>
auto SystemCall(const FaultHook& fault, std::string_view name, Call&& call,
                OnInterrupt interrupt = OnInterrupt::kReport) {
  using Result = SystemCallResult<std::invoke_result_t<Call&>>;
  for (;;) {
    if (const int err = FaultOf(fault, name)) return Result::Failed(err);
    const auto value = call();
    if (value >= 0) return Result::Done(value);
    const int err = errno;
    if (err == EINTR && interrupt == OnInterrupt::kRetry) continue;
    return Result::Failed(err);
  }
}

// The same for a call no test needs to fail (standard error, the terminal).
template <class Call>
auto SystemCall(Call&& call, OnInterrupt interrupt = OnInterrupt::kReport) {
  return SystemCall(FaultHook(), {}, std::forward<Call>(call), interrupt);
}

// Writes all the bytes at the descriptor's offset, a write at a time, each
// through the hook as "write"; 0, or the errno of the write that failed. A
// write that takes nothing of what is left fails with EIO rather than being
// tried for ever.
int WriteAll(int fd, std::string_view bytes, const FaultHook& fault = {});

// The same for bytes in pieces, written one after another from where they
// are (a gather write, each call through the hook as "writev"): a write cut
// short, anywhere in a piece, goes on from the byte it stopped at.
int WriteAll(int fd, const std::vector<std::string_view>& pieces, const FaultHook& fault = {});

// Closes the descriptor whatever the hook says, since it must go either
// way; the result is the hook's failure, else close's own. Never retried.
SystemCallResult<int> CloseDescriptor(const FaultHook& fault, int fd);

}  // namespace vemo
