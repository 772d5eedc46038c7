// When a write to the data file counts as done: once the file has been
// quiet for the settle time, or at most the longer limit after the first
// activity of a writer that never pauses; each change is reported once, and
// the wait sleeps in between.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_list_watch.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "support/case_table.h"

namespace vemo {
namespace {

struct Settle {
  const char* what;
  std::vector<std::int64_t> touches;  // when the file is written, in ms
  std::vector<std::int64_t> reported;
};

TEST(ListChange, CountsOnceTheWriterIsQuietAndOncePerChange) {
  constexpr std::int64_t kQuiet = Platform::kListSettleMs;
  constexpr std::int64_t kAtMost = Platform::kListSettleAtMostMs;
  const Settle cases[] = {
      {"one write", {100}, {100 + kQuiet}},
      {"a writer in pieces", {100, 110, 125}, {125 + kQuiet}},
      {"a writer that never pauses long enough",
       {100, 130, 160, 190, 220, 250},
       {100 + kAtMost, 250 + kQuiet}},
      {"two writes well apart", {100, 1000}, {100 + kQuiet, 1000 + kQuiet}},
      {"no write", {}, {}},
  };
  ForEachCase(cases, [&](const Settle& c) {
    TestClock clock;
    HeadlessTerminal terminal(clock);
    MemoryFileSystem files;
    ScriptedPrinter printer;
    KeyDecoder keys;
    ScriptedListWatch watch;
    Platform platform(terminal, clock, files, printer, keys);
    platform.SetListWatch(&watch);
    for (const std::int64_t at : c.touches) terminal.At(at, [&watch] { watch.Touch(); });
    std::vector<std::int64_t> reported;
    try {
      for (;;) {
        platform.WaitForInput();
        if (platform.TakeListChange()) reported.push_back(clock.NowMs());
      }
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(reported, c.reported);
    EXPECT_LE(terminal.waits(), 2 * static_cast<int>(c.touches.size()) + 1)
        << "woke more than each write and its settling needs";
  });
}

}  // namespace
}  // namespace vemo
