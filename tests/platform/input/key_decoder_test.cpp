#include "platform/input/key_decoder.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

namespace vemo {
namespace {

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
  const Case cases[] = {
      {"\x1bOP", X(scan::kF1)},
      {"\x1bOQ", X(scan::kF2)},
      {"\x1bOR", X(scan::kF3)},
      {"\x1bOS", X(scan::kF4)},
      {"\x1b[15~", X(scan::kF5)},
      {"\x1b[11~", X(scan::kF1)},
      {"\x1b[12;5~", X(scan::kF2)},
      {"\x1b[1;2P", X(scan::kF1)},
      {"\x1b[1;2Q", X(scan::kF2)},
      {"\x1b[[A", X(scan::kF1)},
      {"\x1b[[E", X(scan::kF5)},
      {"\x1b[A", X(scan::kUp)},
      {"\x1bOB", X(scan::kDown)},
      {"\x1b[1;3A", X(scan::kUp)},
      {"\x1b[1;8B", X(scan::kDown)},
      {"\x1b[2~", X(scan::kInsert)},
      {"\x1b[3~", X(scan::kDelete)},
      {"\x1b[5~", X(scan::kPageUp)},
      {"\x1bOM", C(13)},
      {"\x1b[27u", C(27)},
      {"\x1b[13u", C(13)},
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
  const Case cases[] = {
      {"a", {C('a')}},
      {"\x7f", {C(8)}},
      {"\x08", {C(8)}},
      {"\r", {C(13)}},
      {"\t", {C(9)}},
      {"\xc3\xa9", {C(0x82)}},      // é
      {"\xc2\xa3", {C(0x9C)}},      // £
      {"\xc2\xbd", {C(0xAB)}},      // ½
      {"\xe2\x95\x94", {C(0xC9)}},  // ╔
      {"\xe2\x82\xac", {}},         // € is not in the code page
      {"\xff", {}},                 // not UTF-8
      // A broken sequence drops only the bytes it took; the byte that broke
      // it is a key of its own (octal escapes: C3, E2 95, F0 9F, 80).
      {"\303A", {C('A')}},
      {"\342\225B", {C('B')}},
      {"\360\237\r", {C(13)}},
      {"\200c", {C('c')}},  // a stray continuation byte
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
  decoder.Expire(125, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{C(27)}));
}

TEST(KeyDecoder, SplitSequenceStillDecodes) {
  KeyDecoder decoder(25);
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b", 0, keys);
  decoder.Feed("[1", 20, keys);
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
  ASSERT_EQ(keys.size(), 256u * 1024 + 1);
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
  decoder.Expire(899, keys);
  decoder.Feed("\x1bOP", 899, keys);  // still inside the paste: no key
  EXPECT_EQ(keys.size(), 1u);
  decoder.Expire(1399, keys);  // half a second with no input: over
  EXPECT_FALSE(decoder.has_deadline());
  decoder.Feed("\x1bOP", 1400, keys);
  decoder.Feed("\x1b", 1500, keys);
  decoder.Expire(1525, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{C('a'), f1, C(27)}));
}

TEST(KeyDecoder, BytesThatWaitedWhileTheProgramWasBusyStillBelongToThePaste) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b[200~", 0, keys);
  decoder.Feed("\x1bOPx\r", 5000, keys);  // read late, with no pause seen
  decoder.Feed("\x1b[201~\x1bOP", 5000, keys);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{C('x'), X(scan::kF1)}));
}

TEST(KeyDecoder, AnUnfinishedSequenceLeftInAPasteIsNoKey) {
  KeyDecoder decoder(1000);  // an escape delay longer than the paste's pause
  std::vector<KeyEvent> keys;
  decoder.Feed("\x1b[200~", 0, keys);
  decoder.Feed("\x1b", 10, keys);
  EXPECT_EQ(decoder.deadline(), 10 + KeyDecoder::kPasteIdleMs);
  decoder.Expire(510, keys);
  decoder.Expire(2000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(decoder.has_deadline());
}

TEST(KeyDecoder, BracketedPasteTypesTextWithoutMarkersOrControls) {
  EXPECT_EQ(Decode("\x1b[200~ab\r\x1b\x1b[201~c"), (std::vector<KeyEvent>{C('a'), C('b'), C('c')}));
}

// Every code of the kitty protocol's functional-key range, plain and with
// each modifier: keypad keys act as the main-block key of the same meaning,
// the rest (F13 to F35, media, lock and modifier keys, unused codes) stand
// for nothing and leave no trace.
TEST(KeyDecoder, KittyFunctionalCodesFromTheKeypadToTheLastModifierKey) {
  // clang-format off
  const std::map<int, KeyEvent> plain = {
      {57399, C('0')}, {57400, C('1')}, {57401, C('2')}, {57402, C('3')}, {57403, C('4')},
      {57404, C('5')}, {57405, C('6')}, {57406, C('7')}, {57407, C('8')}, {57408, C('9')},
      {57409, C('.')}, {57410, C('/')}, {57411, C('*')}, {57412, C('-')}, {57413, C('+')},
      {57414, C(13)},  {57415, C('=')}, {57416, C(',')},
      {57417, X(scan::kLeft)},   {57418, X(scan::kRight)},    {57419, X(scan::kUp)},
      {57420, X(scan::kDown)},   {57421, X(scan::kPageUp)},   {57422, X(scan::kPageDown)},
      {57423, X(scan::kHome)},   {57424, X(scan::kEnd)},      {57425, X(scan::kInsert)},
      {57426, X(scan::kDelete)},
  };
  // clang-format on
  struct Modifier {
    const char* name;
    int mods;
  };
  const Modifier modifiers[] = {
      {"none", 0},      {"none, said", 1},          {"Shift", 2}, {"Alt", 3}, {"Ctrl", 5},
      {"NumLock", 129}, {"Ctrl+Shift+NumLock", 134}};
  for (int code = 57344; code <= 57454; ++code) {
    for (const Modifier& m : modifiers) {
      const std::string bytes = "\x1b[" + std::to_string(code) +
                                (m.mods ? ";" + std::to_string(m.mods) : std::string()) + "ux";
      std::vector<KeyEvent> expected;
      if (auto it = plain.find(code); it != plain.end()) {
        const KeyEvent key = it->second;
        const bool text = !key.extended() && key.code >= 32;
        // As the main block: Alt makes a digit Alt+digit and any other
        // text nothing; Ctrl with a digit or a sign is nothing.
        const int bits = m.mods > 0 ? m.mods - 1 : 0;
        if (!text || (bits & 6) == 0)
          expected.push_back(key);
        else if ((bits & 2) && key.code >= '0' && key.code <= '9')
          expected.push_back(
              X(key.code == '0' ? 0x81 : static_cast<std::uint8_t>(0x78 + key.code - '1')));
      }
      expected.push_back(C('x'));
      EXPECT_EQ(Decode(bytes), expected) << code << " with " << m.name;
    }
  }
  // The keypad's 5 with NumLock off, and the keypad keys in the cursor-key
  // form some terminals send instead.
  EXPECT_EQ(Decode("\x1b[57427u\x1b[E\x1b[1;5Ex"), std::vector<KeyEvent>{C('x')});
}

// Typed text in the locale's character set: UTF-8, the C locale's Latin-1
// bytes as xterm sends them there, and other charsets by their name.
TEST(KeyDecoder, TypedTextIsReadInTheLocalesCharacterSet) {
  std::setlocale(LC_CTYPE, "C");
  const std::string c_locale = nl_langinfo(CODESET);
  struct Case {
    std::string codeset;
    std::vector<std::string> reads;
    std::vector<KeyEvent> keys;
  };
  const Case cases[] = {
      {"UTF-8", {"caf\xc3\xa9 \xc2\xbd"}, {C('c'), C('a'), C('f'), C(0x82), C(' '), C(0xAB)}},
      {"utf8", {"\xc3", "\xa9"}, {C(0x82)}},
      // The C locale: 0xA0 to 0xFF are Latin-1, 0x80 to 0x9F controls.
      {c_locale, {"caf\xe9 \x80\xbd"}, {C('c'), C('a'), C('f'), C(0x82), C(' '), C(0xAB)}},
      // There a terminal that sends UTF-8 anyway is read as UTF-8, a whole
      // character at a time; a lead byte alone is still Latin-1.
      {c_locale, {"\xc3\xa9\xc2\xbd", "\xc4", "x"}, {C(0x82), C(0xAB), C(0x8E), C('x')}},
      // Not well formed (an overlong form, a surrogate): Latin-1 byte by byte.
      {c_locale, {"\xc0\xa9\xed\xa0\x80"}, {C(0xA1), C(0xFF)}},
      {"ISO-8859-1", {"\xe9\xbd"}, {C(0x82), C(0xAB)}},
      // 0xBD is oe and 0xA4 the euro sign here: neither is in the code page.
      {"ISO-8859-15", {"\xe9\xbd\xa4x"}, {C(0x82), C('x')}},
      {"KOI8-R", {"\x80\x9c\xc1"}, {C(0xC4), C(0xF8)}},  // a Cyrillic letter is dropped
      {"CP1252", {"\x83\xe9\x80"}, {C(0x9F), C(0x82)}},
      // Multibyte, and split across two reads.
      {"GB18030",
       {"a\xa8",
        "\xa6"
        "b"},
       {C('a'), C(0x82), C('b')}},
      {"NO-SUCH-CHARSET", {"\xe9"}, {C(0x82)}},  // taken as Latin-1
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.SetTypedCharset(TypedCharset::ForCodeset(c.codeset));
    std::vector<KeyEvent> keys;
    std::int64_t at = 0;
    for (const std::string& read : c.reads) decoder.Feed(read, at++, keys);
    decoder.Expire(1000, keys);
    EXPECT_EQ(keys, c.keys) << c.codeset;
  }
}

}  // namespace
}  // namespace vemo
