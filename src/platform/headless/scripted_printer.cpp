/*
 * Answers each send with a scripted status and keeps only the bytes it took.
 */
#include "platform/headless/scripted_printer.h"

namespace vemo {

std::uint8_t ScriptedPrinter::Status() {
  ++status_queries_;
  return status_;
}

std::uint8_t ScriptedPrinter::SendByte(std::uint8_t byte) {
  const int index = sends_++;
  // A one-off failure goes first and uses up none of the stuck count.
  if (auto it = failures_.find(index); it != failures_.end()) return it->second;
  if (index >= stuck_from_ && stuck_left_ > 0) {
    --stuck_left_;
    return stuck_status_;
  }
  sent_.push_back(static_cast<char>(byte));
  return status_;
}

}  // namespace vemo
