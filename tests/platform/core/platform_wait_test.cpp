// The platform's wait for input: it never sleeps while something is due.
#include <gtest/gtest.h>

#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "support/case_table.h"

namespace vemo {
namespace {

struct HeadlessPlatform {
  TestClock clock;
  HeadlessTerminal terminal{clock};
  MemoryFileSystem files;
  ScriptedPrinter printer;
  KeyDecoder keys;
  Platform platform{terminal, clock, files, printer, keys};
};

// A press that reaches its trap while the wait takes the input must be
// served before the program sleeps, not at the next keystroke; a key for
// the keyboard queue likewise ends the wait at once.
TEST(PlatformWait, ReturnsAtOnceWhenTheInputItTakesIsATrapPressOrAWaitingKey) {
  struct Case {
    const char* what;
    std::string_view bytes;
    bool trapped;
  };
  const Case cases[] = {{"F4 with its trap on", "\x1bOS", true}, {"a letter", "a", false}};
  ForEachCase(cases, [&](const Case& c) {
    HeadlessPlatform p;
    p.platform.traps().TurnOn(Trap::kF4);
    p.platform.traps().Bind(Trap::kF4, [] {});
    p.terminal.Type(c.bytes);
    // Nothing else is scripted: a sleep would end the script (and throw).
    EXPECT_NO_THROW(p.platform.WaitForInput());
    EXPECT_EQ(p.terminal.waits(), 0);
    EXPECT_EQ(p.platform.traps().AnyPressPending(), c.trapped);
    EXPECT_EQ(p.platform.keyboard().empty(), c.trapped);
  });
}

}  // namespace
}  // namespace vemo
