// An open file descriptor that is closed on every way out of its scope, or
// when its holder goes. The close goes through the fault hook it was given
// ("close"), so a test can fail it like any other call; without a hook it
// is closed as it is. The hook is held by reference and must outlive the
// descriptor (a member of the object that holds the descriptor, or the
// caller's own).
//
//   const Descriptor dir{SystemCall(fault, "open", [&] { return ::open(...); }).value(), fault};
//   if (!dir.valid()) return;
#pragma once

#include <utility>

#include "platform/posix/fault_hook.h"
#include "platform/posix/system_call.h"

namespace vemo {

class Descriptor {
 public:
  Descriptor() = default;
  // fd may be -1 (or any negative value): nothing is held then.
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(int fd, const FaultHook& fault) : fd_(fd), fault_(&fault) {}
  Descriptor(int fd, FaultHook&& fault) = delete;  // a temporary hook would be gone at the close
  Descriptor(Descriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), fault_(other.fault_) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
      fault_ = other.fault_;
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Holds fd from now on, the one held before closed first.
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes it now: 0, or the errno of the close (the hook's, else close's
  // own). The descriptor is gone either way; nothing held is 0.
  int Close() {
    if (fd_ < 0) return 0;
    const int fd = std::exchange(fd_, -1);
    return CloseDescriptor(fault_ != nullptr ? *fault_ : FaultHook(), fd).error();
  }

 private:
  int fd_ = -1;
  const FaultHook* fault_ = nullptr;
};

}  // namespace vemo
