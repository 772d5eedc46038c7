/*
 * Feeds byte strings to a decoder with no terminal-specific sequences and compares the keys that
 * come out. Time is passed in as plain millisecond numbers, so the tests step through escape
 * delays and paste pauses without sleeping. Feed appends the keys it can already decide on, and
 * Expire settles what is still pending once its deadline has passed. Both append to the caller's
 * vector, so the tests that make several calls check the keys gathered so far.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemo {
namespace {

// Decodes one whole input with a fresh decoder. The late Expire settles an unfinished sequence, so
// nothing stays hidden in the decoder.
std::vector<KeyEvent> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Expire(1000, keys);
  return keys;
}

KeyEvent X(std::uint8_t s) { return KeyEvent::Extended(s); }
KeyEvent C(std::uint8_t c) { return KeyEvent::Char(c); }

TEST(KeyDecoder, CommonSequencesDecodeToTheirKeyWhateverTheModifiers) {
  struct Case {
    std::string_view bytes;
    KeyEvent key;
  };
  // The modifier number is dropped: ESC [ 12 ; 5 ~ is Ctrl+F2 and gives F2, ESC [ 1 ; 3 A is
  // Alt+Up and gives Up. In the form ending in u the number is the character itself, so 27 is
  // Escape and 13 Enter.
  const Case cases[] = {
      {"\x1bOP", X(scan::kF1)},      {"\x1bOQ", X(scan::kF2)},       {"\x1bOR", X(scan::kF3)},
      {"\x1bOS", X(scan::kF4)},      {"\x1b[15~", X(scan::kF5)},     {"\x1b[11~", X(scan::kF1)},
      {"\x1b[12;5~", X(scan::kF2)},  {"\x1b[1;2P", X(scan::kF1)},    {"\x1b[1;2Q", X(scan::kF2)},
      {"\x1b[[A", X(scan::kF1)},     {"\x1b[[E", X(scan::kF5)},      {"\x1b[A", X(scan::kUp)},
      {"\x1bOB", X(scan::kDown)},    {"\x1b[1;3A", X(scan::kUp)},    {"\x1b[1;8B", X(scan::kDown)},
      {"\x1b[2~", X(scan::kInsert)}, {"\x1b[3~", X(scan::kDelete)},  {"\x1b[5~", X(scan::kPageUp)},
      {"\x1bOM", C(13)},             {"\x1b[27u", C(27)},            {"\x1b[13u", C(13)},
  };
  for (const Case& c : cases) {
    const auto keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0], c.key) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, PlainBytesAndUtf8BecomeCp437) {
  struct Case {
    std::string_view bytes;
    std::vector<KeyEvent> keys;
  };
  // Several UTF-8 bytes become one code page byte, for example C3 A9 becomes 82 hex. A character
  // without a place there, or a byte that isn't UTF-8, gives no key and no substitute.
  const Case cases[] = {
      {"a", {C('a')}},
      {"\x7f", {C(8)}},
      {"\x08", {C(8)}},
      {"\r", {C(13)}},
      {"\t", {C(9)}},
      {"\xc3\xa9", {C(0x82)}},        // é
      {"\xc2\xa3", {C(0x9C)}},        // £
      {"\xc2\xbd", {C(0xAB)}},        // ½
      {"\xe2\x95\x94", {C(0xC9)}},    // ╔
      {"\xe2\x82\xac", {}},           // € is not in the code page
      {"\xff", {}},                   // not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, LoneEscapeWaitsForItsDelay) {
  KeyDecoder decoder(25);
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b", 100, keys);
  EXPECT_TRUE(keys.empty());
  decoder.Expire(110, keys);
  EXPECT_TRUE(keys.empty());
  // The deadline is 100 + 25 = 125, and reaching it exactly is enough.
  decoder.Expire(125, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{C(27)}));
}

TEST(KeyDecoder, SplitSequenceStillDecodes) {
  KeyDecoder decoder(25);
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b", 0, keys);
  decoder.Feed("[1", 20, keys);
  // 30 ms after the ESC but only 10 ms after the last bytes, so the sequence survives: the delay
  // counts from the latest input. The next read then completes ESC [ 15 ~, which is F5.
  decoder.Expire(30, keys);
  decoder.Feed("5~", 40, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{X(scan::kF5)}));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  EXPECT_EQ(Decode("\x1b[99~x"), (std::vector<KeyEvent>{C('x')}));
  EXPECT_EQ(Decode("\x1b[?1;2cx"), (std::vector<KeyEvent>{C('x')}));
  EXPECT_EQ(Decode("\x1bOzx"), (std::vector<KeyEvent>{C('x')}));
}

TEST(KeyDecoder, LargePasteArrivingInOneReadComesOutWhole) {
  std::string paste = "\x1b[200~";
  for (int i = 0; i < 256 * 1024; ++i) paste.push_back(static_cast<char>('a' + i % 26));
  paste += "\x1b[201~\x1bOP";
  const auto keys = Decode(paste);
  // One key for each pasted byte, plus the F1 sent after the end marker; the markers themselves
  // add none.
  ASSERT_EQ(keys.size(), 256u * 1024 + 1);
  // 27 % 26 is 1, so this is the b of the second round through the alphabet.
  EXPECT_EQ(keys[27], KeyEvent::Char('b'));
  EXPECT_EQ(keys.back(), KeyEvent::Extended(scan::kF1));
}

TEST(KeyDecoder, APasteWhoseEndNeverComesIsOverOnceInputPauses) {
  const KeyEvent f1 = X(scan::kF1);
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b[200~", 0, keys);
  decoder.Feed("a", 400, keys);
  EXPECT_EQ(keys, std::vector<KeyEvent>{C('a')});  // pasted text is typed
  ASSERT_TRUE(decoder.has_deadline());
  EXPECT_EQ(decoder.deadline(), 400 + KeyDecoder::kPasteIdleMs);
  // One millisecond before the deadline of 900, so the paste goes on.
  decoder.Expire(899, keys);
  decoder.Feed("\x1bOP", 899, keys);  // still inside the paste: no key
  EXPECT_EQ(keys.size(), 1u);
  // The swallowed F1 at 899 counted as input too and moved the deadline to 899 + 500 = 1399.
  decoder.Expire(1399, keys);  // half a second with no input: over
  EXPECT_FALSE(decoder.has_deadline());
  decoder.Feed("\x1bOP", 1400, keys);
  decoder.Feed("\x1b", 1500, keys);
  // With the paste over, a lone ESC is the Escape key again after the usual delay.
  decoder.Expire(1525, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{C('a'), f1, C(27)}));
}

TEST(KeyDecoder, BytesThatWaitedWhileTheProgramWasBusyStillBelongToThePaste) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b[200~", 0, keys);
  // Five seconds have gone by, but Expire wasn't called in between, and Feed doesn't end a paste
  // by itself. The F1 sequence and the carriage return are dropped and only the x is typed.
  decoder.Feed("\x1bOPx\r", 5000, keys);  // read late, with no pause seen
  decoder.Feed("\x1b[201~\x1bOP", 5000, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{C('x'), X(scan::kF1)}));
}

TEST(KeyDecoder, AnUnfinishedSequenceLeftInAPasteIsNoKey) {
  KeyDecoder decoder(1000);  // an escape delay longer than the paste's pause
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b[200~", 0, keys);
  decoder.Feed("\x1b", 10, keys);
  // Inside a paste the pause sets the deadline, 10 + 500 = 510, and not the escape delay, which
  // would give 1010.
  EXPECT_EQ(decoder.deadline(), 10 + KeyDecoder::kPasteIdleMs);
  decoder.Expire(510, keys);
  // The ESC was discarded with the paste, so passing its own delay as well brings out no Escape.
  decoder.Expire(2000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(decoder.has_deadline());
}


TEST(KeyDecoder, BracketedPasteTypesTextWithoutMarkersOrControls) {
  // The stray ESC just before the end marker must not hide that marker, or the c would still count
  // as pasted text.
  EXPECT_EQ(Decode("\x1b[200~ab\r\x1b\x1b[201~c"), (std::vector<KeyEvent>{C('a'), C('b'), C('c')}));
}

}  // namespace
}  // namespace vemo
