// What turns the bytes a terminal sends into keys, as Platform sees it. The
// key decoder (input/key_decoder.h) is the one there is; the platform core
// names only this, so it does not depend on the decoding tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key_event.h"

namespace vemo {

class KeyReader {
 public:
  virtual ~KeyReader() = default;
  // Feeds bytes that arrived at now_ms; complete keys are appended to out.
  virtual void Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out) = 0;
  // Ends a pending sequence whose time has run out (a lone Escape).
  virtual void Expire(std::int64_t now_ms, std::vector<KeyEvent>& out) = 0;
  // Whether something ends by time alone, and when Expire next has
  // something to do if so.
  virtual bool has_deadline() const = 0;
  virtual std::int64_t deadline() const = 0;
  // True once after the terminal's answer to the kitty keyboard protocol
  // query has come in with the keys.
  virtual bool TakeKittyReply() = 0;
  // Once, the parameters of the terminal's answer to the device attributes
  // query, after it has come in with the keys.
  virtual std::optional<std::string> TakeDeviceAnswer() = 0;
};

}  // namespace vemo
