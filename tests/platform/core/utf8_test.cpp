/*
 * Checks UTF-8 decoding against literal byte strings on both sides of each limit, then checks
 * encoding by feeding its output back to the decoder.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_table.h"

namespace vemo {
namespace {

// Where well-formed UTF-8 begins and ends: each edge and the byte beyond it.
TEST(Utf8, OnlyWellFormedCharactersAreDecoded) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;  // 0: not a character
    char32_t code;
  };
  // The overlong C1 BF would carry 0x7F, which fits in one byte, so its length is 0. "\xC3" and
  // "A" are separate literals because a hex escape would take the A as another digit.
  const Case cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"a control is a character", "\x1b", 1, 0x1B},
      {"the least two-byte character", "\xC2\x80", 2, 0x80},
      {"an overlong two-byte form", "\xC1\xBF", 0, 0},
      {"a stray continuation byte", "\x80", 0, 0},
      {"the greatest two-byte character", "\xDF\xBF", 2, 0x7FF},
      {"the least three-byte character", "\xE0\xA0\x80", 3, 0x800},
      {"an overlong three-byte form", "\xE0\x9F\xBF", 0, 0},
      {"the last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
      {"a surrogate", "\xED\xA0\x80", 0, 0},
      {"the least four-byte character", "\xF0\x90\x80\x80", 4, 0x10000},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", 0, 0},
      {"the last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"beyond the last character", "\xF4\x90\x80\x80", 0, 0},
      {"a lead past F4", "\xF5\x80\x80\x80", 0, 0},
      {"a cut sequence", "\xE2\x94", 0, 0},
      {"a sequence broken by ASCII",
       "\xC3"
       "A",
       0, 0},
      {"only the first character", "\xC3\xA9xyz", 2, 0xE9},
      {"nothing", "", 0, 0},
  };
  ForEachCase(cases, [](const Case& c) {
    const Utf8Character got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.length, c.length);
    // For a rejected sequence only the zero length is checked; the row's code is a filler.
    if (c.length != 0) {
      EXPECT_EQ(got.code, c.code);
    }
  });
}

TEST(Utf8, EveryLengthEncodesAndDecodesBackTheSame) {
  for (const char32_t code : {U'A', char32_t{0x7F}, char32_t{0x80}, char32_t{0x2591},
                              char32_t{0xFFFD}, char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    // Fresh for each code: AppendUtf8 adds to the end and DecodeUtf8 reads the first character.
    std::string bytes;
    AppendUtf8(code, bytes);
    const Utf8Character back = DecodeUtf8(bytes);
    EXPECT_EQ(back.length, bytes.size()) << static_cast<unsigned>(code);
    EXPECT_EQ(back.code, code) << static_cast<unsigned>(code);
  }
  // An error mirrored in both directions would survive the round trip, so one encoding is pinned:
  // 0x2591 splits into 0010, 010110 and 010001, giving E2 96 91.
  std::string shade;
  AppendUtf8(0x2591, shade);
  EXPECT_EQ(shade, "\xE2\x96\x91");
}

}  // namespace
}  // namespace vemo
