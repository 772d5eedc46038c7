// Keys that no trap takes reach the keyboard queue as events: ReadKey gives
// each one once, in the order it was typed, and its text is the keystroke
// text (one character, or code 0 and the scan code).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "support/case_table.h"

namespace vemo {
namespace {

struct Read {
  KeyEvent key;
  std::string text;
};

struct Case {
  const char* name;
  std::vector<std::string> reads;  // one read each, 100 ms apart
  std::vector<Read> expected;
};

// Every key read, with its text. The reads come while the program is busy
// (a page being printed, say), so the keys typed apart pile up in the queue;
// then the program reads until the script runs out.
std::vector<Read> ReadAll(const std::vector<std::string>& reads) {
  TestClock clock;
  HeadlessTerminal terminal(clock);
  MemoryFileSystem files;
  ScriptedPrinter printer;
  KeyDecoder decoder;
  Platform platform(terminal, clock, files, printer, decoder);
  // A press of the first button counts as any key; everything else the
  // mouse does is dropped.
  platform.SetMouseRoute([](const MouseReport& report) -> std::optional<KeyEvent> {
    if (report.action == MouseReport::Action::kPress && report.button == 1)
      return key::kClickAnyKey;
    return std::nullopt;
  });
  constexpr std::int64_t kApartMs = 100;
  for (std::size_t i = 0; i < reads.size(); ++i)
    terminal.TypeAt(static_cast<std::int64_t>(i) * kApartMs, reads[i]);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    clock.SetNow(static_cast<std::int64_t>(i) * kApartMs);
    platform.PumpInput();
  }
  std::vector<Read> got;
  try {
    for (;;) {
      while (const std::optional<KeyEvent> key = platform.keyboard().ReadKey())
        got.push_back({*key, key->Text()});
      platform.WaitForInput();
    }
  } catch (const ScriptExhausted&) {
  }
  return got;
}

// A click is no keystroke: it has no keystroke text.
const std::string kClickText;

TEST(KeyboardQueue, ReadKeyGivesEveryKeyOnceInOrderWithItsKeystrokeText) {
  const Case cases[] = {
      {"characters, one read each",
       {"a", "b", "1"},
       {{KeyEvent::Char('a'), "a"}, {KeyEvent::Char('b'), "b"}, {KeyEvent::Char('1'), "1"}}},
      {"characters, in one read",
       {"ab1"},
       {{KeyEvent::Char('a'), "a"}, {KeyEvent::Char('b'), "b"}, {KeyEvent::Char('1'), "1"}}},
      {"a typed character outside ASCII is its code page byte",
       {"\xc3\xa9"},
       {{KeyEvent::Char(0x82), "\x82"}}},
      {"control codes",
       {"\x1a\x19\r"},
       {{key::kCtrlZ, "\x1a"}, {key::kCtrlY, "\x19"}, {key::kEnter, "\r"}}},
      {"extended keys among characters, in one read",
       {"x\x1bOP\x1b[By"},
       {{KeyEvent::Char('x'), "x"},
        {key::kF1, std::string{'\0', '\x3B'}},
        {key::kDown, std::string{'\0', '\x50'}},
        {KeyEvent::Char('y'), "y"}}},
      {"extended keys among characters, one read each",
       {"x", "\x1bOP", "\x1b[B", "y"},
       {{KeyEvent::Char('x'), "x"},
        {key::kF1, std::string{'\0', '\x3B'}},
        {key::kDown, std::string{'\0', '\x50'}},
        {KeyEvent::Char('y'), "y"}}},
      {"Backspace and Alt+Backspace",
       {"\x7f", "\x1b\x7f"},
       {{key::kBackspace, "\b"}, {key::kAltBackspace, std::string{'\0', '\x0E'}}}},
      {"a key, then a lone Escape once its delay has passed",
       {"z", "\x1b"},
       {{KeyEvent::Char('z'), "z"}, {key::kEscape, "\x1b"}}},
      {"a click between keys is the key it acts as; its release is dropped",
       {"a\x1b[<0;5;3M", "\x1b[<0;5;3m", "b"},
       {{KeyEvent::Char('a'), "a"}, {key::kClickAnyKey, kClickText}, {KeyEvent::Char('b'), "b"}}},
  };
  ForEachCase(cases, [&](const Case& c) {
    const std::vector<Read> got = ReadAll(c.reads);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key, c.expected[i].key) << "key " << i;
      EXPECT_EQ(got[i].text, c.expected[i].text) << "key " << i;
    }
  });
}

}  // namespace
}  // namespace vemo
