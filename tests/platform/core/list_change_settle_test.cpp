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
  // A watch with a descriptor is looked at when the wait saw it readable,
  // one without at every wait: the settling is the same.
  for (const bool with_descriptor : {false, true})
    for (const Settle& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(with_descriptor ? "with a descriptor" : "without a descriptor");
      TestClock clock;
      HeadlessTerminal terminal(clock);
      MemoryFileSystem files;
      ScriptedPrinter printer;
      KeyDecoder keys;
      ScriptedListWatch watch = with_descriptor ? ScriptedListWatch(terminal) : ScriptedListWatch();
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
    }
}

// Keys and the settling's timed wake never read the watch: only its
// descriptor turning readable does, once per write.
TEST(ListChange, AWatchWithADescriptorIsReadOnlyWhenTheWaitSawItReadable) {
  TestClock clock;
  HeadlessTerminal terminal(clock);
  MemoryFileSystem files;
  ScriptedPrinter printer;
  KeyDecoder keys;
  ScriptedListWatch watch(terminal);
  Platform platform(terminal, clock, files, printer, keys);
  platform.SetListWatch(&watch);
  constexpr int kKeys = 20;
  for (int n = 0; n < kKeys; ++n) terminal.TypeAt(100 + 50 * n, "\x1b[B");
  constexpr std::int64_t kWrite = 2000;
  terminal.At(kWrite, [&watch] { watch.Touch(); });
  terminal.TypeAt(kWrite + 10, "\x1b[B");
  int keys_read = 0;
  int looks_before_the_write = -1;
  std::vector<std::int64_t> reported;
  try {
    for (;;) {
      platform.WaitForInput();
      while (platform.keyboard().ReadKey()) ++keys_read;
      if (clock.NowMs() < kWrite) looks_before_the_write = watch.looks();
      if (platform.TakeListChange()) reported.push_back(clock.NowMs());
    }
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(keys_read, kKeys + 1);
  EXPECT_EQ(looks_before_the_write, 0) << "the keys read the watch";
  EXPECT_EQ(watch.looks(), 1);
  EXPECT_EQ(reported, std::vector<std::int64_t>{kWrite + Platform::kListSettleMs});
}

}  // namespace
}  // namespace vemo
