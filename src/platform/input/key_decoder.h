// Turns the bytes a terminal sends into keystrokes.
//
// Pure code, shared by the real terminal and the headless platform: bytes in,
// keys out, with the time of arrival so that a lone Escape can be told from
// the start of a sequence. A sequence is complete when its final byte has
// arrived; an Escape with nothing after it for the escape delay is the
// Escape key. Unknown sequences are swallowed whole. Typed text arrives in
// the locale's character set, UTF-8 as a rule, and comes out as CP437 bytes;
// characters the code page lacks are dropped.
//
// Which key a sequence is comes from one lookup (key_lookup.h): the fixed
// rows of sequence_table.h and the terminal's own strings, matched whole. What
// no table can list is framed and parsed here, then looked up in its plain
// form: modifier parameters, rxvt's ^ $ @ finals, the kitty protocol's
// CSI u (key_sequences.h), Alt as an ESC prefix, mouse reports, the paste
// markers and the terminal's answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/key_lookup.h"
#include "platform/input/key_sequences.h"
#include "platform/input/typed_charset.h"
#include "platform/keys/key_event.h"
#include "platform/keys/key_reader.h"

namespace vemo {

class KeyDecoder final : public KeyReader {
 public:
  static constexpr int kDefaultEscapeDelayMs = 25;
  // A bracketed paste with no input for this long is over, end marker or
  // not: a lost end marker would otherwise keep every key from acting.
  static constexpr int kPasteIdleMs = 500;

  explicit KeyDecoder(int escape_delay_ms = kDefaultEscapeDelayMs);

  // Extra sequences for this terminal (its family's rows, its terminfo
  // entry's key strings), merged into the lookup of fixed rows: one counts
  // over a fixed row of the same bytes; of two for the same bytes the later
  // one counts.
  void AddSequence(std::string_view bytes, KeyEvent key);
  void AddSequences(const KeySequences& sequences);

  // The character set of typed text, the locale's (UTF-8 unless told).
  void SetTypedCharset(TypedCharset charset) { charset_ = std::move(charset); }

  // Feeds bytes that arrived at now_ms; complete keys are appended to out.
  void Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out) override;
  // Ends a pending sequence whose time has run out (a lone Escape).
  void Expire(std::int64_t now_ms, std::vector<KeyEvent>& out) override;

  bool pending() const { return !pending_.empty(); }
  // Whether something ends by time alone: pending bytes, or a paste.
  bool has_deadline() const override { return pending() || in_paste_; }
  // When Expire next has something to do, if has_deadline().
  std::int64_t deadline() const override;
  int escape_delay_ms() const { return escape_delay_ms_; }
  // True once after the terminal's answer to the kitty keyboard protocol
  // query has come in with the keys (an answer later than the start-up wait).
  bool TakeKittyReply() override { return std::exchange(kitty_replied_, false); }
  std::optional<std::string> TakeDeviceAnswer() override {
    return std::exchange(device_answer_, std::nullopt);
  }

 private:
  // Tries to take one key from the front of p, the bytes not yet taken.
  // Returns the number of bytes consumed, 0 when more bytes are needed.
  std::size_t TakeOne(std::string_view p, bool timed_out, std::vector<KeyEvent>& out);
  std::size_t TakeEscape(std::string_view p, bool timed_out, std::vector<KeyEvent>& out);
  // The parts of an escape sequence, by its second byte.
  std::size_t TakeDoubleEscape(std::string_view p, bool timed_out, std::vector<KeyEvent>& out);
  std::size_t TakeSs3(std::string_view p, bool timed_out, std::vector<KeyEvent>& out);
  std::size_t TakeCsi(std::string_view p, bool timed_out, std::vector<KeyEvent>& out);
  std::optional<KeyEvent> CsiKey(std::string_view params_text, char final_byte);
  std::size_t TakeAlt(char second, std::vector<KeyEvent>& out);
  std::size_t TakeText(std::string_view p, std::vector<KeyEvent>& out);
  std::size_t TakeUtf8(std::string_view p, std::vector<KeyEvent>& out);

  int escape_delay_ms_;
  std::string pending_;
  std::int64_t last_byte_ms_ = 0;
  bool in_paste_ = false;
  bool kitty_replied_ = false;
  std::optional<std::string> device_answer_;
  KeyLookup lookup_;
  TypedCharset charset_;
};

// The escape delay from the ESCDELAY environment variable (milliseconds),
// or the default.
int EscapeDelayFromEnvironment();

}  // namespace vemo
