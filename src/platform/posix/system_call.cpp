/*
 * Writes that must go out whole and closes that must happen, with failures handed back as errno
 * values. SystemCall asks the fault hook and repeats interrupted writes, so the loops here see
 * only progress or a final failure. Bytes written before a failure stay written, and the result
 * does not say how many.
 */
#include "platform/posix/system_call.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

namespace vemo {

SystemCallResult<int> CloseDescriptor(const FaultHook& fault, int fd) {
  // The hook is asked here and close runs through the overload without one, so an injected error
  // is returned even when the descriptor did close.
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

int WriteAll(int fd, const std::vector<std::string_view>& pieces, const FaultHook& fault) {
  static constexpr std::size_t kVectors = 64;  // well under IOV_MAX
  std::size_t piece = 0;
  std::size_t at = 0;  // the next byte of that piece to write
  for (;;) {
    // Steps over finished and empty pieces, so the gather below has at least one byte to send and
    // a result of 0 means no progress.
    while (piece < pieces.size() && at == pieces[piece].size()) {
      ++piece;
      at = 0;
    }
    if (piece == pieces.size()) return 0;
    iovec vectors[kVectors];
    int count = 0;
    for (std::size_t p = piece; p < pieces.size() && count < static_cast<int>(kVectors); ++p) {
      const std::size_t from = p == piece ? at : 0;
      if (pieces[p].size() == from) continue;
      vectors[count++] = {const_cast<char*>(pieces[p].data() + from), pieces[p].size() - from};
    }
    const auto put = SystemCall(
        fault, "writev", [&] { return ::writev(fd, vectors, count); }, OnInterrupt::kRetry);
    if (!put.ok()) return put.error();
    if (put.value() == 0) return EIO;
    // A short write of 3 over "ab", "", "cde" leaves piece at 2 and at at 1, so the next round
    // starts with "de".
    for (auto left = static_cast<std::size_t>(put.value()); left > 0;) {
      const std::size_t taken = std::min(left, pieces[piece].size() - at);
      left -= taken;
      at += taken;
      if (at == pieces[piece].size()) {
        ++piece;
        at = 0;
      }
    }
  }
}

}  // namespace vemo
