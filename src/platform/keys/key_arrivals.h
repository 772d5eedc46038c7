// Decoded keys on their way to the program, in arrival order.
//
// A terminal may hand over many keys in one read: a paste, keys bunched on an
// ssh link, a script, a fast typist on a busy machine. Passed on together,
// they would all meet the key traps in one state: one pressed flag for three
// Downs, and F4 served before the Down typed ahead of it. So they wait here
// and go on one at a time, each when the program is ready for the next key:
// once it has come to a point where it would otherwise wait for input. By
// then its reaction to the key before is complete, and the main loop has made
// its pass and armed its traps again, exactly as for keys typed one by one.
// A key that arrives while the program is ready goes on at once, and so does
// one that comes alone well after the key before it went on: that is a key
// typed while the program was still busy with the one before (a page being
// printed), which the key traps serve at their next service point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/keys/key_event.h"

namespace vemo {

class KeyArrivals {
 public:
  // Keys that come further apart than this were typed one by one; closer
  // ones were bunched on the way (a paste, a link, a script).
  static constexpr std::int64_t kTypedApartMs = 50;

  // Keys read at now_ms, in their order.
  void Add(const std::vector<KeyEvent>& keys, std::int64_t now_ms) {
    if (keys.empty()) return;
    if (empty() && now_ms - last_taken_ms_ >= kTypedApartMs) ready_ = true;
    waiting_.insert(waiting_.end(), keys.begin(), keys.end());
  }

  // At a point where the program would wait for input: the next waiting key.
  // When none is waiting the program is ready, and the next key to arrive
  // goes on as soon as it is read.
  std::optional<KeyEvent> TakeAtWait(std::int64_t now_ms);
  // The next key, when the program is ready for it.
  std::optional<KeyEvent> TakeIfReady(std::int64_t now_ms);

  bool empty() const { return next_ == waiting_.size(); }

 private:
  std::optional<KeyEvent> TakeFront(std::int64_t now_ms);

  // The keys from waiting_[next_] on wait; once all are taken the vector is
  // emptied and keeps its room, so a key costs no allocation.
  std::vector<KeyEvent> waiting_;
  std::size_t next_ = 0;
  static constexpr std::size_t kTakenKept = 1024;  // taken keys held before any are let go
  bool ready_ = true;
  std::int64_t last_taken_ms_ = std::numeric_limits<std::int64_t>::min() / 2;
};

}  // namespace vemo
