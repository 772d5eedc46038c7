/*
 * Translates through one glyph table: a byte indexes it directly, while a code point beyond ASCII
 * is searched for in a sorted reverse copy of the upper half, built on first use.
 */
#include "platform/core/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vemo {
namespace {

// (code point, byte) for codes 128-254, sorted by code point for lookup.
using Pair = std::pair<char32_t, std::uint8_t>;
std::array<Pair, 127> BuildReverse() {
  std::array<Pair, 127> pairs{};
  for (int code = 128; code <= 254; ++code)
    pairs[static_cast<std::size_t>(code - 128)] = {kCp437Glyphs[static_cast<std::size_t>(code)],
                                                   static_cast<std::uint8_t>(code)};
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return kCp437Glyphs[code]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  // Byte 255 is not in the reverse table, which ends at 254.
  if (cp == U'\u00A0') return static_cast<std::uint8_t>(255);  // no-break space
  static const std::array<Pair, 127> reverse = BuildReverse();
  // Byte 0 sorts before the paired codes, so the search lands on the match itself if there is one.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), Pair{cp, 0});
  if (it != reverse.end() && it->first == cp) return it->second;
  return std::nullopt;
}

}  // namespace vemo
