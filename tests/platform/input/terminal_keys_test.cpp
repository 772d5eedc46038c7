// The key decoder as the terminal backend sets it up for each $TERM: every
// common encoding of F1-F5 and cursor up/down, with every combination of
// Shift, Ctrl and Alt, decodes to the key by its position alone.
#include "platform/input/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/key_decoder.h"
#include "platform/terminal/terminal_description.h"

namespace vemo {
namespace {

// One byte string as a terminal may send it, with the single key it must decode to.
struct Encoding {
  std::string bytes;
  KeyEvent key;
};

// Index i stands for F(i + 1); the tables of codes in Encodings run parallel to this one.
const KeyEvent kF[] = {KeyEvent::Extended(scan::kF1), KeyEvent::Extended(scan::kF2),
                       KeyEvent::Extended(scan::kF3), KeyEvent::Extended(scan::kF4),
                       KeyEvent::Extended(scan::kF5)};
const KeyEvent kUp = KeyEvent::Extended(scan::kUp);
const KeyEvent kDown = KeyEvent::Extended(scan::kDown);

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4).
const int kModifiers[] = {2, 3, 4, 5, 6, 7, 8};

// Matches by prefix, so rxvt-unicode counts as rxvt. In these families codes 23 and 24 are taken
// as Shift+F1 and Shift+F2, not as F11 and F12.
bool ShiftIsF11(const std::string& term) {
  return term.starts_with("linux") || term.starts_with("rxvt");
}

// Builds the same list for each terminal except for codes 23 and 24 and the terminfo strings. The
// order matters: the Alt copies are made from what is in the list by then, and the terminfo
// strings come last so that they get no extra ESC.
std::vector<Encoding> Encodings(const std::string& term) {
  std::vector<Encoding> all;
  const std::string esc = "\x1b";
  const char ss3_final[] = "PQRS";
  const char* tilde[] = {"11", "12", "13", "14", "15"};
  for (int i = 0; i < 5; ++i) {
    const KeyEvent f = kF[i];
    all.push_back({esc + "[" + tilde[i] + "~", f});  // vt220, rxvt, F5 everywhere
    all.push_back({esc + "[" + tilde[i] + "^", f});  // rxvt Ctrl
    // ESC [ [ A is F1 and ESC [ [ E is F5.
    all.push_back({esc + "[[" + std::string(1, static_cast<char>('A' + i)), f});  // Linux console
    for (int m : kModifiers)
      all.push_back({esc + "[" + tilde[i] + ";" + std::to_string(m) + "~", f});
    // Only F1 to F4 have a letter as final byte (P, Q, R, S), so F5 is left out here.
    if (i < 4) {
      const std::string fin(1, ss3_final[i]);
      all.push_back({esc + "O" + fin, f});  // SS3
      all.push_back({esc + "[" + fin, f});  // kitty, disambiguated
      for (int m : kModifiers) {
        all.push_back({esc + "[1;" + std::to_string(m) + fin, f});  // xterm
        all.push_back({esc + "O" + std::to_string(m) + fin, f});    // old xterm, konsole
      }
    }
  }
  // Shift+F1 .. Shift+F5 where Shift+F1 is F11's code.
  const char* shifted[] = {"23", "24", "25", "26", "28"};
  for (int i = 0; i < 5; ++i) {
    // Elsewhere 23 and 24 are F11 and F12, which aren't among the keys tested. Codes 25, 26 and 28
    // stay in for every terminal as F3, F4 and F5.
    if (i < 2 && !ShiftIsF11(term)) continue;
    for (const char* suffix : {"~", "^"}) all.push_back({esc + "[" + shifted[i] + suffix, kF[i]});
  }
  for (const auto& [fin, key] : {std::pair{'A', kUp}, std::pair{'B', kDown}}) {
    const std::string f(1, fin);
    // The lowercase twin of the final byte: A gives a, B gives b.
    const std::string lower(1, static_cast<char>(fin - 'A' + 'a'));
    all.push_back({esc + "[" + f, key});      // normal mode
    all.push_back({esc + "O" + f, key});      // application mode
    all.push_back({esc + "[" + lower, key});  // rxvt Shift
    all.push_back({esc + "O" + lower, key});  // rxvt Ctrl
    for (int m : kModifiers) all.push_back({esc + "[1;" + std::to_string(m) + f, key});
  }
  // Alt sent as an ESC prefix (rxvt, the Linux console, xterm's metaSendsEscape).
  const std::size_t plain = all.size();
  // The count is taken before the loop, so the copies added here don't get prefixed again and the
  // loop ends.
  for (std::size_t i = 0; i < plain; ++i) all.push_back({esc + all[i].bytes, all[i].key});
  // And whatever the terminfo entry itself lists.
  for (const auto& [bytes, key] : TerminfoKeysOf(term))
    if (bytes[0] == '\x1b') all.push_back({bytes, key});
  return all;
}

// Returns a new decoder on each call, so no half-read sequence or paste carries over from one case
// to the next. The family's keys go in before the terminfo entry's own, the same order as in the
// other key tests.
KeyDecoder DecoderFor(const std::string& term) {
  KeyDecoder decoder;
  decoder.AddSequences(TerminalFamilyKeys(term));
  decoder.AddSequences(TerminfoKeysOf(term));
  return decoder;
}

const char* const kTerms[] = {"xterm",           "xterm-256color", "screen",
                              "screen-256color", "tmux-256color",  "linux",
                              "vt100",           "rxvt",           "rxvt-unicode"};

TEST(TerminalKeys, EveryEncodingWithEveryModifierIsItsKey) {
  for (const std::string term : kTerms) {
    // Without this check a machine lacking the terminfo entry would pass while testing fewer
    // sequences.
    ASSERT_FALSE(TerminfoKeysOf(term).empty()) << "no terminfo entry for " << term;
    for (const Encoding& e : Encodings(term)) {
      KeyDecoder decoder = DecoderFor(term);
      std::vector<KeyEvent> keys;
      decoder.Feed(e.bytes, 0, keys);
      // Lets anything still pending time out, so an incomplete match shows up in the count below.
      decoder.Expire(1000, keys);
      // Exactly one key: a sequence recognised too early would leave its remaining bytes to come
      // out as more keys.
      ASSERT_EQ(keys.size(), 1u) << term << " " << testing::PrintToString(e.bytes);
      EXPECT_EQ(keys[0], e.key) << term << " " << testing::PrintToString(e.bytes);
    }
  }
}

TEST(TerminalKeys, SequencesSplitTwentyMillisecondsApartStillDecode) {
  for (const std::string term : {"xterm-256color", "linux", "vt100"}) {
    for (const Encoding& e : Encodings(term)) {
      KeyDecoder decoder = DecoderFor(term);
      std::vector<KeyEvent> keys;
      std::int64_t now = 0;
      for (const char byte : e.bytes) {
        // Expire runs before the next byte is fed, so the pending part gets its chance to time out
        // at each gap. ESC [ 1 ; 5 A has six bytes and takes 100 ms from first to last.
        decoder.Expire(now, keys);
        decoder.Feed(std::string(1, byte), now, keys);
        now += 20;
      }
      decoder.Expire(now + 1000, keys);
      EXPECT_EQ(keys, std::vector<KeyEvent>{e.key})
          << term << " " << testing::PrintToString(e.bytes);
    }
  }
}

TEST(TerminalKeys, ShiftF1IsF11OnlyWhereTheFamilyHasNoOtherShiftF1) {
  for (const auto& [term, expected] :
       {std::pair{"xterm-256color", scan::kF11}, std::pair{"linux", scan::kF1},
        std::pair{"rxvt", scan::kF1}}) {
    KeyDecoder decoder = DecoderFor(term);
    std::vector<KeyEvent> keys;
    // No Expire is needed, because the final ~ completes the sequence and the key comes out within
    // Feed.
    decoder.Feed("\x1b[23~", 0, keys);
    EXPECT_EQ(keys, std::vector<KeyEvent>{KeyEvent::Extended(expected)}) << term;
  }
}

TEST(TerminalKeys, BackspaceAltBackspaceAndKeypadEnterInEveryForm) {
  struct Case {
    std::string bytes;
    KeyEvent key;
  };
  // Modifiers are ignored except for Alt with Backspace. In ESC [ 127 ; 3 u the 3 is 1 + 2, Alt,
  // so it is Alt+Backspace; the 5 is 1 + 4, Ctrl, so it stays a plain Backspace. ESC before a
  // carriage return is still Enter.
  const Case cases[] = {
      {"\x7f", KeyEvent::Char(8)},
      {"\x08", KeyEvent::Char(8)},
      {"\x1b\x7f", KeyEvent::Extended(scan::kAltBackspace)},
      {"\x1b\x08", KeyEvent::Extended(scan::kAltBackspace)},
      {"\x1b[127;3u", KeyEvent::Extended(scan::kAltBackspace)},
      {"\x1b[127;5u", KeyEvent::Char(8)},
      {"\x1bOM", KeyEvent::Char(13)},
      {"\x1bO2M", KeyEvent::Char(13)},
      {"\x1b[57414u", KeyEvent::Char(13)},
      {"\r", KeyEvent::Char(13)},
      {"\x1b\r", KeyEvent::Char(13)},
  };
  for (const std::string term : kTerms) {
    for (const Case& c : cases) {
      KeyDecoder decoder = DecoderFor(term);
      std::vector<KeyEvent> keys;
      decoder.Feed(c.bytes, 0, keys);
      decoder.Expire(1000, keys);
      EXPECT_EQ(keys, std::vector<KeyEvent>{c.key})
          << term << " " << testing::PrintToString(c.bytes);
    }
  }
}

TEST(TerminalKeys, UnknownSequencesNeverTypeAnything) {
  const char* unknown[] = {
      "\x1b[99~",
      "\x1b[1;5X",
      "\x1b[?62;22c",
      "\x1b[>1;10;0c",
      "\x1bOz",
      "\x1b[200;5~",
      "\x1b[I",
      "\x1b[O",
      "\x1b[12;40R",
      "\x1b[3;2;1;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27q"};
  for (const char* bytes : unknown) {
    KeyDecoder decoder = DecoderFor("xterm-256color");
    std::vector<KeyEvent> keys;
    decoder.Feed(std::string(bytes) + "x", 0, keys);
    decoder.Expire(1000, keys);
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(keys.empty()) << testing::PrintToString(bytes);
    EXPECT_EQ(keys.back(), KeyEvent::Char('x')) << testing::PrintToString(bytes);
    // Looks at everything before the closing x. An extended key is tolerated there, but a
    // character would mean that part of the sequence was typed as text.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
      EXPECT_TRUE(keys[i].extended())
          << "typed " << int{keys[i].code} << " from " << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace vemo
