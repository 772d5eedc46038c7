// The fixed key sequences as data: each row is the bytes a key sends, the
// key, and the terminal family that sends it. A new terminal's keys go here
// (a family row) or come from its terminfo entry; key_lookup.h merges both.
//
// Rows are the unmodified forms only. What a table cannot list is parsed by
// the decoder (key_decoder.cpp) and then looked up here in its plain form:
// the modifier parameters (CSI 1;m A, CSI n;m ~, SS3 m A), rxvt's n ^, n $
// and n @ finals, the kitty protocol's CSI code;mods u (a code space of the
// whole of Unicode), Alt as an ESC prefix (any printable byte), SGR and
// legacy mouse reports (any cell), the paste markers (they change state) and
// the terminal's answers to queries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys/key_event.h"

namespace vemo {

enum class KeyFamily : unsigned char {
  kEvery,         // what every terminal means by these bytes
  kShiftF1IsF11,  // the Linux console and rxvt: Shift+F1 sends F11's code
};

// A row's bytes held in the row itself: a table of pointers would be data
// the loader writes into at every start, a page of it for these rows.
class RowBytes {
 public:
  static constexpr std::size_t kCapacity = 6;

  template <std::size_t N>
  consteval RowBytes(const char (&text)[N])  // NOLINT(google-explicit-constructor)
      : size_(static_cast<std::uint8_t>(N - 1)) {
    static_assert(N - 1 <= kCapacity, "a longer sequence needs a larger RowBytes");
    for (std::size_t i = 0; i + 1 < N; ++i) text_[i] = text[i];
  }
  std::string_view view() const { return {text_.data(), size_}; }

 private:
  std::array<char, kCapacity> text_{};
  std::uint8_t size_;
};

struct SequenceRow {
  RowBytes sequence;
  KeyEvent key;
  KeyFamily family;
  std::string_view bytes() const { return sequence.view(); }
};

// Every row, of every family.
std::span<const SequenceRow> SequenceRows();

// The family that $TERM names.
KeyFamily FamilyOf(std::string_view term);

}  // namespace vemo
