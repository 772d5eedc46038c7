// The one lookup of key sequences: the fixed rows, the rows a terminal adds
// over them, the longest match, and the plain-form lookup the parsed forms
// use, which a terminal's rows never change.
#include "platform/input/key_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/key_decoder.h"
#include "platform/input/sequence_table.h"
#include "support/case_table.h"

namespace vemo {
namespace {

KeyEvent X(std::uint8_t s) { return KeyEvent::Extended(s); }

TEST(KeyLookup, EveryFixedRowIsOneWholeSequence) {
  // The decoder's framing must not end a sequence inside a row: its bytes
  // would then be read as two keys whenever they came in two reads.
  for (const SequenceRow& row : SequenceRows()) {
    const std::string_view bytes = row.bytes();
    EXPECT_EQ(bytes[0], '\x1b');
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      KeyDecoder decoder;
      if (row.family != KeyFamily::kEvery) decoder.AddSequence(bytes, row.key);
      std::vector<KeyEvent> keys;
      decoder.Feed(bytes.substr(0, cut), 0, keys);
      EXPECT_TRUE(keys.empty() && decoder.pending())
          << testing::PrintToString(std::string(bytes)) << " cut at " << cut;
      decoder.Feed(bytes.substr(cut), 1, keys);
      EXPECT_EQ(keys, std::vector<KeyEvent>{row.key})
          << testing::PrintToString(std::string(bytes)) << " cut at " << cut;
    }
  }
}

TEST(KeyLookup, TerminalRowsCountOverFixedRowsAndTheLongestMatchWins) {
  struct Row {
    std::string bytes;
    KeyEvent key;
  };
  struct Case {
    const char* what;
    std::vector<Row> terminal;
    std::string input;
    std::size_t length;
    KeyEvent key;
  };
  const Case cases[] = {
      {"a fixed row", {}, "\x1b[A", 3, X(scan::kUp)},
      {"the longest fixed row", {}, "\x1b[23~rest", 5, X(scan::kF11)},
      {"a terminal row over a fixed one",
       {{"\x1b[23~", X(scan::kF1)}},
       "\x1b[23~",
       5,
       X(scan::kF1)},
      {"the later of two terminal rows",
       {{"\x1bOt", X(scan::kF5)}, {"\x1bOt", X(scan::kF6)}},
       "\x1bOt",
       3,
       X(scan::kF6)},
      {"a longer terminal row",
       {{"\x1b[2", X(scan::kF9)}, {"\x1b[2;9z", X(scan::kF8)}},
       "\x1b[2;9z",
       6,
       X(scan::kF8)},
      {"a shorter terminal row where the longer does not match",
       {{"\x1b[2", X(scan::kF9)}, {"\x1b[2;9z", X(scan::kF8)}},
       "\x1b[2;9y",
       3,
       X(scan::kF9)},
      {"the fixed row beyond a terminal prefix",
       {{"\x1b[2", X(scan::kF9)}},
       "\x1b[2~",
       4,
       X(scan::kInsert)},
      {"no row", {}, "\x1b[1;5A", 0, KeyEvent{}},
      {"an unfinished row", {}, "\x1b[1", 0, KeyEvent{}},
      {"terminal rows with bytes past ASCII",
       {{"\x1b\x8fP", X(scan::kF2)}, {"\x1b\x8f\xd0", X(scan::kF3)}, {"\x1b[\xff", X(scan::kF4)}},
       "\x1b\x8f\xd0",
       3,
       X(scan::kF3)},
      {"a byte past ASCII that no row has",
       {{"\x1b\x8fP", X(scan::kF2)}},
       "\x1b\x9f",
       0,
       KeyEvent{}},
      {"a byte past ASCII that a row has only further on",
       {{"\x1b\x8f\xd0", X(scan::kF3)}},
       "\x1b\xd0",
       0,
       KeyEvent{}},
  };
  ForEachCase(cases, [&](const Case& c) {
    KeyLookup lookup;
    for (const Row& row : c.terminal) lookup.AddTerminalRow(row.bytes, row.key);
    const KeyLookup::Match match = lookup.Longest(c.input);
    EXPECT_EQ(match.length, c.length);
    EXPECT_EQ(match.key, c.key);
  });
}

TEST(KeyLookup, ThePlainFormOfAParsedSequenceIsAlwaysTheFixedRow) {
  KeyLookup lookup;
  lookup.AddTerminalRow("\x1b[23~", X(scan::kF1));
  lookup.AddTerminalRow("\x1b[99~", X(scan::kF2));
  EXPECT_EQ(lookup.Fixed("\x1b[23~"), X(scan::kF11));
  EXPECT_EQ(lookup.Fixed("\x1b[99~"), std::nullopt);
  EXPECT_EQ(lookup.Fixed("\x1b["), std::nullopt);  // a node on the way, no row
  EXPECT_EQ(lookup.Fixed("\x1bOp"), KeyEvent::Char('0'));
}

TEST(KeyLookup, ATerminalRowThatStartsALongerRowWaitsForTheRest) {
  // Taken at once, the shorter row would win or lose by how the bytes
  // happened to be split between reads.
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[2", X(scan::kF12));
  struct Case {
    std::vector<std::string> reads;  // each 10 ms after the last
    std::vector<KeyEvent> keys;
  };
  const Case cases[] = {
      {{"\x1b[2~"}, {X(scan::kInsert)}},
      {{"\x1b[2", "~"}, {X(scan::kInsert)}},
      {{"\x1b[", "2", "~"}, {X(scan::kInsert)}},
      {{"\x1b[2", "0~"}, {X(scan::kF9)}},
      {{"\x1b[2"}, {X(scan::kF12)}},
      {{"\x1b[2x"}, {X(scan::kF12), KeyEvent::Char('x')}},
  };
  for (const Case& c : cases) {
    KeyDecoder d = decoder;
    std::vector<KeyEvent> keys;
    std::int64_t now = 0;
    for (const std::string& read : c.reads) {
      d.Expire(now, keys);
      d.Feed(read, now, keys);
      now += 10;
    }
    d.Expire(now + 1000, keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.reads);
  }
}

}  // namespace
}  // namespace vemo
