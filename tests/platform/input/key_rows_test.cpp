// Every fixed key sequence and every key string of the terminals in use,
// fed to the decoder as the terminal backend sets it up for that $TERM:
// each comes out as its key, in its plain, modified and Alt-prefixed forms,
// and the sequences beside them come out as no key at all.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/input/key_decoder.h"
#include "platform/input/terminal_keys.h"
#include "platform/terminal/terminal_description.h"

namespace vemo {
namespace {

struct Row {
  std::string bytes;
  KeyEvent key;
};

KeyEvent X(std::uint8_t s) { return KeyEvent::Extended(s); }
KeyEvent C(std::uint8_t c) { return KeyEvent::Char(c); }

const char* const kTerms[] = {"xterm",         "xterm-256color", "screen",      "screen-256color",
                              "tmux-256color", "linux",          "vt100",       "rxvt",
                              "rxvt-unicode",  "foot",           "xterm-kitty", "alacritty"};

bool ShiftF1IsF11(const std::string& term) {
  return term.starts_with("linux") || term.starts_with("rxvt");
}

// The cursor and function keys by final byte, as CSI 1;m X and SS3 X send them.
const Row kFinals[] = {
    {"A", X(scan::kUp)},   {"B", X(scan::kDown)}, {"C", X(scan::kRight)},   {"D", X(scan::kLeft)},
    {"H", X(scan::kHome)}, {"F", X(scan::kEnd)},  {"P", X(scan::kF1)},      {"Q", X(scan::kF2)},
    {"R", X(scan::kF3)},   {"S", X(scan::kF4)},   {"Z", X(scan::kBackTab)},
};

// CSI n ~, by n.
const Row kTildes[] = {
    {"1", X(scan::kHome)},   {"7", X(scan::kHome)},     {"2", X(scan::kInsert)},
    {"3", X(scan::kDelete)}, {"4", X(scan::kEnd)},      {"8", X(scan::kEnd)},
    {"5", X(scan::kPageUp)}, {"6", X(scan::kPageDown)}, {"11", X(scan::kF1)},
    {"12", X(scan::kF2)},    {"13", X(scan::kF3)},      {"14", X(scan::kF4)},
    {"15", X(scan::kF5)},    {"17", X(scan::kF6)},      {"18", X(scan::kF7)},
    {"19", X(scan::kF8)},    {"20", X(scan::kF9)},      {"21", X(scan::kF10)},
    {"25", X(scan::kF3)},    {"26", X(scan::kF4)},      {"28", X(scan::kF5)},
    {"29", X(scan::kF6)},    {"31", X(scan::kF7)},      {"32", X(scan::kF8)},
    {"33", X(scan::kF9)},    {"34", X(scan::kF10)},
};

// SS3 X of the application keypad and rxvt's Ctrl+cursor keys.
const Row kKeypad[] = {
    {"p", C('0')},          {"q", C('1')},         {"r", C('2')},       {"s", C('3')},
    {"t", C('4')},          {"u", C('5')},         {"v", C('6')},       {"w", C('7')},
    {"x", C('8')},          {"y", C('9')},         {"M", C(13)},        {"j", C('*')},
    {"k", C('+')},          {"l", C(',')},         {"m", C('-')},       {"n", C('.')},
    {"o", C('/')},          {"X", C('=')},         {"a", X(scan::kUp)}, {"b", X(scan::kDown)},
    {"c", X(scan::kRight)}, {"d", X(scan::kLeft)},
};

// The entry's key strings, read once for each terminal.
const KeySequences& OwnKeys(const std::string& term) {
  static std::map<std::string, KeySequences> read;
  auto [at, fresh] = read.try_emplace(term);
  if (fresh) at->second = TerminfoKeysOf(term);
  return at->second;
}

// Every fixed row in every form the decoder takes it in, for one terminal.
std::vector<Row> FixedForms(const std::string& term) {
  const std::string esc = "\x1b";
  std::vector<Row> all;
  for (const Row& r : kFinals) {
    all.push_back({esc + "[" + r.bytes, r.key});
    all.push_back({esc + "O" + r.bytes, r.key});
    all.push_back({esc + "[1" + r.bytes, r.key});
    for (int m = 2; m <= 8; ++m) {
      all.push_back({esc + "[1;" + std::to_string(m) + r.bytes, r.key});
      all.push_back({esc + "O" + std::to_string(m) + r.bytes, r.key});
    }
  }
  for (const Row& r : kTildes) {
    for (const char* final : {"~", "^", "$", "@"})
      all.push_back({esc + "[" + r.bytes + final, r.key});
    for (int m = 2; m <= 8; ++m)
      all.push_back({esc + "[" + r.bytes + ";" + std::to_string(m) + "~", r.key});
  }
  for (const Row& r : kKeypad) {
    all.push_back({esc + "O" + r.bytes, r.key});
    all.push_back({esc + "O5" + r.bytes, r.key});
  }
  for (int i = 0; i < 5; ++i)  // the Linux console's F1 to F5
    all.push_back(
        {esc + "[[" + static_cast<char>('A' + i), X(static_cast<std::uint8_t>(scan::kF1 + i))});
  for (const char* p : {"", "2", "5"}) {  // rxvt's Shift+Up and Shift+Down
    all.push_back({esc + "[" + p + "a", X(scan::kUp)});
    all.push_back({esc + "[" + p + "b", X(scan::kDown)});
  }
  // F11 and F12, or Shift+F1 and Shift+F2 where the family sends those.
  const bool shifted = ShiftF1IsF11(term);
  for (const char* final : {"~", "^", "@"}) {
    all.push_back({esc + "[23" + final, shifted ? X(scan::kF1) : X(scan::kF11)});
    all.push_back({esc + "[24" + final, shifted ? X(scan::kF2) : X(scan::kF12)});
  }
  all.push_back({esc + "[23$", X(scan::kF11)});
  all.push_back({esc + "[24$", X(scan::kF12)});
  for (const char* m : {"2", "5"}) {
    all.push_back({esc + "[23;" + m + "~", X(scan::kF11)});
    all.push_back({esc + "[24;" + m + "~", X(scan::kF12)});
  }
  // The entry's own string for the same bytes counts over the fixed row
  // (vt100's F5 is the keypad's 4).
  for (Row& r : all)
    for (const auto& [bytes, key] : OwnKeys(term))
      if (r.bytes == bytes) r.key = key;
  const std::size_t plain = all.size();
  for (std::size_t i = 0; i < plain; ++i)
    if (all[i].bytes[1] == '[' || all[i].bytes[1] == 'O')
      all.push_back({esc + all[i].bytes, all[i].key});
  return all;
}

// The decoder as the backend sets it up, made once for each terminal.
const KeyDecoder& DecoderFor(const std::string& term) {
  static std::map<std::string, KeyDecoder> made;
  auto [at, fresh] = made.try_emplace(term);
  if (fresh) {
    at->second.AddSequences(TerminalFamilyKeys(term));
    at->second.AddSequences(OwnKeys(term));
  }
  return at->second;
}

std::vector<KeyEvent> Decode(const std::string& term, const std::string& bytes) {
  KeyDecoder decoder = DecoderFor(term);
  std::vector<KeyEvent> keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Expire(1000, keys);
  return keys;
}

TEST(KeyRows, EveryFixedRowInEveryFormIsItsKeyInEveryTerminal) {
  for (const std::string term : kTerms) {
    for (const Row& r : FixedForms(term))
      EXPECT_EQ(Decode(term, r.bytes + "x"), (std::vector<KeyEvent>{r.key, C('x')}))
          << term << " " << testing::PrintToString(r.bytes);
  }
}

TEST(KeyRows, EveryTerminfoKeyOfEveryTerminalIsItsKey) {
  for (const std::string term : kTerms) {
    const KeySequences& own = OwnKeys(term);
    ASSERT_FALSE(own.empty()) << "no terminfo entry for " << term;
    for (const auto& [bytes, key] : own) {
      if (bytes[0] != '\x1b') continue;  // Backspace as one control byte: typed, not looked up
      EXPECT_EQ(Decode(term, bytes + "x"), (std::vector<KeyEvent>{key, C('x')}))
          << term << " " << testing::PrintToString(bytes);
    }
  }
}

TEST(KeyRows, EveryRowInsideAPasteIsNoKey) {
  for (const std::string term : {"xterm-256color", "linux", "rxvt"}) {
    for (const Row& r : FixedForms(term))
      EXPECT_EQ(Decode(term, "\x1b[200~" + r.bytes + "\x1b[201~x"), std::vector<KeyEvent>{C('x')})
          << term << " " << testing::PrintToString(r.bytes);
  }
}

TEST(KeyRows, SequencesBesideTheRowsAreNoKey) {
  const char* const beside[] = {
      "\x1b[0~",  "\x1b[9~",  "\x1b[10~",  "\x1b[16~",  "\x1b[22~", "\x1b[27~",
      "\x1b[30~", "\x1b[35~", "\x1b[111~", "\x1b[~",    "\x1b[2A",  "\x1b[5P",
      "\x1b[E",   "\x1b[G",   "\x1b[c",    "\x1b[[F",   "\x1b[[a",  "\x1bOe",
      "\x1bOz",   "\x1bOE",   "\x1b[1;5c", "\x1b[2;2H",
  };
  for (const std::string term : kTerms) {
    for (const char* bytes : beside)
      EXPECT_EQ(Decode(term, std::string(bytes) + "x"), std::vector<KeyEvent>{C('x')})
          << term << " " << testing::PrintToString(bytes);
  }
}

TEST(KeyRows, EveryRowSplitByteByByteAcrossTheEscapeDelayStillDecodes) {
  for (const std::string term : {"xterm-256color", "linux", "rxvt"}) {
    for (const Row& r : FixedForms(term)) {
      KeyDecoder decoder = DecoderFor(term);
      std::vector<KeyEvent> keys;
      std::int64_t now = 0;
      for (const char byte : r.bytes) {
        decoder.Expire(now, keys);
        decoder.Feed(std::string(1, byte), now, keys);
        now += KeyDecoder::kDefaultEscapeDelayMs - 1;
      }
      decoder.Expire(now + 1000, keys);
      EXPECT_EQ(keys, std::vector<KeyEvent>{r.key})
          << term << " " << testing::PrintToString(r.bytes);
    }
  }
}

}  // namespace
}  // namespace vemo
