// The answers to the kitty keyboard protocol question, which come in among
// the keys after the first frame, however late: the terminal is told each time the answer arrives,
// and the keys around it are typed as ever.
#include <gtest/gtest.h>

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

struct Case {
  const char* name;
  std::int64_t first_ms;           // when the first read comes
  std::vector<std::string> reads;  // one read each, 10 ms apart
  int answers;
  std::string typed;
};

TEST(KeyboardProtocolAnswer, ALateAnswerIsPassedOnWheneverItArrives) {
  const Case cases[] = {
      {"alone, after 300 ms", 300, {"\x1b[?1u"}, 1, ""},
      {"after a minute, flags 0, among keys", 60000, {"a", "\x1b[?0ub"}, 1, "ab"},
      {"split across two reads", 300, {"a\x1b[?", "1u", "c"}, 1, "ac"},
      {"with the device answer after it", 300, {"\x1b[?1u\x1b[?62;22c", "d"}, 1, "d"},
      {"only the device answer: no protocol", 300, {"\x1b[?62;22c", "e"}, 0, "e"},
      {"the device answer between keys", 300, {"a\x1b[?62;22cb"}, 0, "ab"},
      {"flags 0 and a longer device answer", 300, {"\x1b[?0u\x1b[?64;1;9c", "g"}, 1, "g"},
      {"a cursor position report is no answer", 300, {"\x1b[12;40R", "f"}, 0, "f"},
  };
  ForEachCase(cases, [&](const Case& c) {
    TestClock clock;
    HeadlessTerminal terminal(clock);
    MemoryFileSystem files;
    ScriptedPrinter printer;
    KeyDecoder keys;
    Platform platform(terminal, clock, files, printer, keys);
    std::int64_t at = c.first_ms;
    for (const std::string& read : c.reads) {
      terminal.TypeAt(at, read);
      at += 10;
    }
    std::string typed;
    try {
      for (;;) {
        platform.WaitForInput();
        while (const auto key = platform.keyboard().ReadKey()) typed += key->Text();
      }
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(terminal.protocol_answers(), c.answers);
    EXPECT_EQ(typed, c.typed);
  });
}

}  // namespace
}  // namespace vemo
