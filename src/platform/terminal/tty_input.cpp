#include "platform/terminal/tty_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_call.h"

namespace vemo {

std::string TtyInput::Read(int signal_fd) {
  std::string bytes;
  while (!hung_up_) {
    if (!look_.Ready()) {
      if (look_.FreshlyEmpty()) break;
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
      const int ready = SystemCall([&] { return poll(fds, signal_fd >= 0 ? 2 : 1, 0); }).value();
      if (fds[1].revents & POLLIN) {
        signal_seen_ = true;
        break;
      }
      if (ready == 0) look_.SawEmpty();
      if (ready <= 0) break;
      const pollfd& pfd = fds[0];
      if (!(pfd.revents & POLLIN)) {
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
        break;
      }
    }
    char buffer[4096];
    const auto got = SystemCall([&] { return read(STDIN_FILENO, buffer, sizeof buffer); });
    look_.Forget();
    if (got.error() == EINTR || got.error() == EAGAIN) break;
    const ssize_t n = got.value();
    if (n <= 0) {
      hung_up_ = true;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // A raw tty hands over all it holds: a short read emptied it.
    if (static_cast<std::size_t>(n) < sizeof buffer) {
      look_.SawEmpty();
      break;
    }
  }
  return bytes;
}

TtyInput::Woken TtyInput::Wait(int timeout_ms, const int (&wake_fds)[2], int watched_fd) {
  if (look_.Ready()) return {};
  // poll() skips a negative descriptor: after a hang-up only signals wake us.
  pollfd fds[4] = {{hung_up_ ? -1 : STDIN_FILENO, POLLIN, 0},
                   {watched_fd, POLLIN, 0},
                   {wake_fds[0], POLLIN, 0},
                   {wake_fds[1], POLLIN, 0}};
  const int ready = SystemCall([&] { return poll(fds, 4, timeout_ms); }).value();
  if (fds[0].revents & POLLIN)
    look_.SawReady();
  else if (ready >= 0)
    look_.SawEmpty();
  else
    look_.Forget();
  if (fds[0].revents & (POLLHUP | POLLERR)) hung_up_ = true;
  return {((fds[2].revents | fds[3].revents) & POLLIN) || ready < 0,
          (fds[1].revents & POLLIN) != 0};
}

}  // namespace vemo
