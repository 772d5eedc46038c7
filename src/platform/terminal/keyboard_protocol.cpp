/*
 * Asks the terminal about the kitty protocol and sorts its answers from the keys typed meanwhile.
 * AskKeyboardProtocol sends the query and collects bytes until the device answer, a failure or the
 * deadline ends the wait, running SplitAnswers over all of them each time.
 */
#include "platform/terminal/keyboard_protocol.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/system_clock.h"

namespace vemo {
namespace {

// The length of an answer "ESC [ ? digits-and-semicolons final" at the
// front of bytes, with its final byte, or 0 when none starts there.
std::size_t AnswerAt(std::string_view bytes, char& final_byte) {
  if (!bytes.starts_with("\x1b[?")) return 0;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if ((c >= '0' && c <= '9') || c == ';') continue;
    if (c == 'u' || c == 'c') {
      final_byte = c;
      return i + 1;
    }
    return 0;
  }
  // The bytes ended inside an answer. SplitAnswers then files them as other input, but the next
  // round splits the longer buffer afresh and finds the answer whole.
  return 0;
}

}  // namespace

KeyboardProtocolAnswer SplitAnswers(std::string_view bytes) {
  KeyboardProtocolAnswer answer;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char final_byte = 0;
    if (const std::size_t length = AnswerAt(bytes.substr(i), final_byte)) {
      if (final_byte == 'u') {
        answer.kitty = true;
      } else {
        answer.complete = true;
        // Drops the three bytes in front and the final one: "ESC[?62c" has length 6, which leaves
        // the 2 characters "62".
        answer.device_attributes = bytes.substr(i + 3, length - 4);
      }
      i += length;
      continue;
    }
    answer.other_input.push_back(bytes[i]);
    ++i;
  }
  return answer;
}

bool DrawsDescribedRepeat(std::string_view device_attributes) { return device_attributes != "62"; }

KeyboardProtocolAnswer AskKeyboardProtocol(int input_fd,
                                           const std::function<void(std::string_view)>& write_out,
                                           int wait_ms) {
  write_out(kKittyQuery);
  std::string bytes;
  // A fixed deadline, so that neither typed keys nor interrupted polls lengthen the wait.
  const std::int64_t until = MonotonicMs() + wait_ms;
  for (;;) {
    const KeyboardProtocolAnswer answer = SplitAnswers(bytes);
    const std::int64_t left = until - MonotonicMs();
    if (answer.complete || left <= 0) return answer;
    pollfd pfd{input_fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(pfd.revents & POLLIN)) return answer;
    char buffer[256];
    const ssize_t n = read(input_fd, buffer, sizeof buffer);
    if (n <= 0) return answer;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace vemo
