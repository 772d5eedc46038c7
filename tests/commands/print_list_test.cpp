// F3 on the headless platform: the ready test, the page on a ready printer,
// the error window and what other keys do while it is up, and a printer
// failing in the middle of the page.
#include "commands/print_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/error_recovery.h"
#include "support/case_table.h"
#include "support/golden_screen.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"
#include "winlib/window_stack.h"

namespace vemo {
namespace {

constexpr std::string_view kLabelBlanks = "                                 ";  // 33

// What F5 (bound to nothing by the program) saw each time it was pressed:
// a probe served at the same service points as the commands.
struct Snapshot {
  std::int64_t ms;
  CellGrid grid;
  int windows;
};

class Probe {
 public:
  explicit Probe(HeadlessApp& app) : app_(app) {
    app.platform().traps().Bind(Trap::kF5, [this] {
      seen.push_back(
          {app_.clock.NowMs(), app_.grid(), app_.app().session().windows.CurrentWindow()});
    });
  }
  std::vector<Snapshot> seen;

 private:
  HeadlessApp& app_;
};

std::string EmptyEntriesFrom(int first) {
  std::string lines;
  for (int n = first; n <= 13; ++n) lines += (n < 10 ? " " : "") + std::to_string(n) + ". \r\n";
  return lines;
}

std::string Heading(std::string_view time_line) {
  return std::string(35, ' ') + "Vemo  List\r\n\r\n" + std::string(kLabelBlanks) +
         "Date: 12-23-2026\r\n" + std::string(time_line) + "\r\n\r\n";
}

std::string PageBytesOf(std::string_view first_entry) {
  return Heading(std::string(kLabelBlanks) + "Time: 09:00:00") + " 1. " + std::string(first_entry) +
         "\r\n" + EmptyEntriesFrom(2) + "\f\r\n";
}

TEST(PrinterReady, TheSignedWordBelowMinus28000IsReady) {
  const std::pair<std::uint8_t, int> cases[] = {
      {0x90, 1}, {0x80, 1}, {0x88, 1}, {0x92, 1}, {0x81, 1}, {0x10, 0},
      {0x93, 0}, {0xB0, 0}, {0xD0, 0}, {0x00, 0}, {0x7F, 0}, {0xFF, 0},
  };
  HeadlessApp app;
  for (const auto& [status, expected] : cases) {
    app.printer.SetStatus(status);
    int ready = -1;
    PrinterReady(app.app().session(), ready);
    EXPECT_EQ(ready, expected) << std::hex << "status 0x" << int{status};
  }
}

TEST(PrintList, SendErrorNumbersByStatusBit) {
  const std::pair<std::uint8_t, int> cases[] = {
      {0x90, 0},  {0x20, 27}, {0x30, 27}, {0x29, 27}, {0x08, 57},
      {0x18, 57}, {0x09, 57}, {0x01, 24}, {0x00, 0},
  };
  for (const auto& [status, number] : cases)
    EXPECT_EQ(SendErrorNumber(status), number) << std::hex << "status 0x" << int{status};
}

TEST(PrintList, AReadyPrinterGetsThePageAndTheScreenStaysAsItWas) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"Water the plants", "  two blanks  "}));
  Probe probe(app);
  app.Type("x").Type(keys::kF5).Type(keys::kF3).Type(keys::kF5);
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.printer.sent(), Heading(std::string(kLabelBlanks) + "Time: 09:00:00") +
                                    " 1. Water the plants\r\n 2.   two blanks  \r\n" +
                                    EmptyEntriesFrom(3) + "\f\r\n");
  EXPECT_EQ(app.printer.pages_ended(), 1);
  ASSERT_EQ(probe.seen.size(), 2u);
  EXPECT_EQ(probe.seen[0].grid, probe.seen[1].grid);
}

TEST(PrintList, ANotReadyPrinterShowsTheMessageForTwoAndAHalfSeconds) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"kept"}));
  app.printer.SetStatus(0xB0);
  Probe probe(app);
  app.terminal.TypeAt(10, "x");
  app.terminal.TypeAt(50, keys::kF5);
  app.terminal.TypeAt(100, keys::kF3);
  app.terminal.TypeAt(2599, keys::kF5);  // the pause ends at 100 + 2500
  app.terminal.TypeAt(2601, keys::kF5);
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.printer.sent(), "");
  ASSERT_EQ(probe.seen.size(), 3u);
  const Snapshot& before = probe.seen[0];
  const Snapshot& during = probe.seen[1];
  EXPECT_EQ(during.windows, before.windows + 1);
  EXPECT_SCREEN_EQ(during.grid, "printer_error");
  EXPECT_EQ(probe.seen[2].windows, before.windows);
  EXPECT_EQ(probe.seen[2].grid, before.grid) << DumpGrid(probe.seen[2].grid, 11, 17);
}

// A spooler that refuses, holds or aborts the page's job printed nothing:
// the page was sent, and the message says so as for a printer not ready.
TEST(PrintList, APageItsSpoolerRefusedShowsTheMessageAfterIt) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"kept"}));
  app.printer.SetPageStatus(0x08);
  Probe probe(app);
  app.terminal.TypeAt(10, "x");
  app.terminal.TypeAt(50, keys::kF5);
  app.terminal.TypeAt(100, keys::kF3);
  app.terminal.TypeAt(1000, keys::kF5);
  app.terminal.TypeAt(2700, keys::kF5);
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.printer.sent().size(), PageBytesOf("kept").size());
  EXPECT_EQ(app.printer.pages_ended(), 1);
  ASSERT_EQ(probe.seen.size(), 3u);
  EXPECT_EQ(probe.seen[1].windows, probe.seen[0].windows + 1);
  EXPECT_SCREEN_EQ(probe.seen[1].grid, "printer_error");
  EXPECT_EQ(probe.seen[2].grid, probe.seen[0].grid);
}

TEST(PrintList, TheMessageLeavesTheConsoleColoursZeroOnThree) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({}));
  app.Type("x");
  ASSERT_EQ(app.Run(), std::nullopt);
  app.printer.SetStatus(0x00);
  const CellGrid before = app.grid();
  const std::int64_t start = app.clock.NowMs();
  PrintList(app.app().session());
  EXPECT_EQ(app.clock.NowMs() - start, 2500);
  EXPECT_EQ(app.platform().console().fg(), 0);
  EXPECT_EQ(app.platform().console().bg(), 3);
  EXPECT_EQ(app.grid(), before);
}

TEST(PrintList, F3DuringTheMessageRunsTheCommandExactlyOnceMore) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({}));
  app.printer.SetStatus(0x10);
  Probe probe(app);
  app.terminal.TypeAt(10, "x");
  app.terminal.TypeAt(100, keys::kF3);
  app.terminal.TypeAt(1000, keys::kF3);
  app.terminal.TypeAt(1500, keys::kF3);
  app.terminal.TypeAt(2000, keys::kF5);
  app.terminal.TypeAt(4000, keys::kF5);  // the second message, 2600 to 5100
  app.terminal.TypeAt(5200, keys::kF5);
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.printer.status_queries(), 2);
  ASSERT_EQ(probe.seen.size(), 3u);
  EXPECT_EQ(probe.seen[0].windows, probe.seen[1].windows) << "one message window at a time";
  EXPECT_EQ(probe.seen[2].windows, probe.seen[0].windows - 1);
}

TEST(PrintList, F2DuringTheMessageOpensHelpAboveItAndThePauseGoesOnAfter) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({}));
  app.printer.SetStatus(0x10);
  app.terminal.TypeAt(10, "x");
  app.terminal.TypeAt(100, keys::kF3);
  app.terminal.TypeAt(1100, keys::kF2);  // 1000 ms of the pause used
  app.terminal.TypeAt(5000, "k");        // closes help
  EXPECT_EQ(app.Run(), std::nullopt);
  const auto shows = [](const CellGrid& g, int row, int col, std::string_view text) {
    return RowText(g, row, col, static_cast<int>(text.size())) == text;
  };
  const auto& frames = app.terminal.frames();
  std::vector<char> seen;  // m: the message on top, h: help on top, -: neither
  for (const CellGrid& g : frames) {
    const char now = shows(g, 9, 36, "[ Help ]")          ? 'h'
                     : shows(g, 13, 33, "Printer Error!") ? 'm'
                                                          : '-';
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  EXPECT_EQ(std::string(seen.begin(), seen.end()), "-mhm-");
  EXPECT_EQ(app.clock.NowMs(), 6500);  // the 1500 ms left, after help closed at 5000
}

TEST(PrintList, F4DuringTheMessageClearsTheEntryInTheMessageColoursUntilTheMessageGoes) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"done soon", "second"}));
  app.printer.SetStatus(0x10);
  Probe probe(app);
  app.terminal.TypeAt(10, "x");
  app.terminal.TypeAt(100, keys::kF3);
  app.terminal.TypeAt(1000, keys::kF4);
  app.terminal.TypeAt(1100, keys::kF5);
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.app().session().store.Entry(1), "");
  ASSERT_EQ(probe.seen.size(), 1u);
  const CellGrid& during = probe.seen[0].grid;
  EXPECT_EQ(RowText(during, 8, 14, 59), std::string(59, ' '));
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(during.At(8, col).attr, 0x47) << "col " << col;
  // Once the message has gone, the row is a list row again.
  EXPECT_EQ(app.Row(8, 14, 59), std::string(59, ' '));
  for (int col = 14; col <= 72; ++col) EXPECT_EQ(app.At(8, col).attr, 0x70) << "col " << col;
  EXPECT_EQ(app.Row(9, 14, 6), "second");
}

// The window puts back the cells it covered as they were when it opened;
// the rows beneath it must show what F4 and F1 did to them meanwhile.
TEST(PrintList, RowsUnderTheMessageShowTheEntriesAsTheyAreOnceItGoes) {
  const std::string file = HeadlessApp::FileOf(
      {"one", "two", "three", "four", "five: a task long enough to run under the window",
       "six: this one too, from column 14 to 62", "seven: and this one runs under it too"});
  struct Case {
    const char* name;
    int downs;                             // to the row changed, under the window (rows 12 to 17)
    std::vector<std::string_view> during;  // the keys served during the message
  };
  const Case cases[] = {
      {"F4", 4, {keys::kF4}},
      {"F1 and an edit", 5, {keys::kF1, "!", keys::kEnter}},
      {"F4, then F1 on the emptied entry", 6, {keys::kF4, keys::kF1, "new", keys::kEnter}},
  };
  ForEachCase(cases, [&](const Case& c) {
    // The same changes with no message window: the screen to expect.
    HeadlessApp plain;
    plain.SetDataFile(file);
    plain.Type("x");
    for (int i = 0; i < c.downs; ++i) plain.Type(keys::kDown);
    for (std::string_view key : c.during) plain.Type(key);
    ASSERT_EQ(plain.Run(), std::nullopt);

    HeadlessApp app;
    app.SetDataFile(file);
    app.printer.SetStatus(0x10);
    app.Type("x");
    for (int i = 0; i < c.downs; ++i) app.Type(keys::kDown);
    app.Type(keys::kF3).Wait(500);
    for (std::string_view key : c.during) app.Type(key);
    app.Wait(3000).Type(keys::kF5);  // after the message has gone
    ASSERT_EQ(app.Run(), std::nullopt);
    EXPECT_EQ(app.app().session().windows.CurrentWindow(), 2);
    EXPECT_EQ(app.grid(), plain.grid()) << "\n" << DumpGrid(app.grid(), 8, 20);
  });
}

TEST(PrintList, AFailedByteSendsItsLineAgainWithTheTimeReadAfresh) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({}));
  app.clock.SetNow(850);  // the retry's pause crosses into the next second
  // Lines 1 to 3 are 100 bytes; line 4's time starts at byte 139.
  app.printer.FailSend(141, 0x20);
  app.Type("x").Type(keys::kF3);
  EXPECT_EQ(app.Run(), std::nullopt);
  const std::string label = std::string(kLabelBlanks) + "Time: ";
  // The head stays after "09": the label fits up to column 80, and the
  // time moves to a new line.
  EXPECT_EQ(app.printer.sent(),
            Heading(label + "09" + label + "\r\n09:00:01") + EmptyEntriesFrom(1) + "\f\r\n");
  EXPECT_EQ(app.printer.pages_ended(), 1);
}

// Lines 1 to 5 are 151 bytes: from there on the printer takes nothing,
// for an hour of attempts, unless Escape ends the print first.
constexpr int kFirstEntryByte = 151;
constexpr int kAnHourOfAttempts = 3600 * 1000 / 200;

// Escape waiting ends a print the printer cannot take, at the next failed
// attempt; the unfinished page is not handed on, and the main loop then
// saves and quits as at any Escape, with what was edited meanwhile.
TEST(PrintList, EscapeEndsAPrintThePrinterCannotTakeThenSavesAndQuits) {
  struct Case {
    const char* name;
    std::vector<std::string_view> keys;  // typed a second apart while the line fails
    std::string_view first_entry;        // as saved
  };
  const Case cases[] = {
      {"Escape", {keys::kEscape}, "kept"},
      {"a letter, then Escape", {"a", keys::kEscape}, "kept"},
      {"Escape closing help opened over the print", {keys::kF2, keys::kEscape}, "kept"},
      {"an edit, then Escape", {keys::kF1, "!", keys::kEnter, keys::kEscape}, "kept!"},
  };
  ForEachCase(cases, [&](const Case& c) {
    HeadlessApp app;
    app.SetDataFile(HeadlessApp::FileOf({"kept"}));
    app.printer.FailSendsFrom(kFirstEntryByte, 0x20, kAnHourOfAttempts);
    app.Type("x").Type(keys::kF3);
    for (std::string_view key : c.keys) app.Wait(1000).Type(key);
    const std::int64_t last_key_ms = 1000 * static_cast<std::int64_t>(c.keys.size() + 1);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.DataFile(), HeadlessApp::FileOf({c.first_entry}));
    EXPECT_EQ(app.printer.sent().size(), std::size_t{kFirstEntryByte});
    EXPECT_EQ(app.printer.pages_ended(), 0);
    EXPECT_LT(app.clock.NowMs(), last_key_ms + 1000) << "the print went on";
  });
}

// Paper added after a while: the line goes through and the page goes on,
// however many attempts it took. F2 during the attempts opens help over the
// main screen, and the attempts go on once it is closed.
TEST(PrintList, APrinterThatComesBackGetsThePageAndHelpOpensMeanwhile) {
  HeadlessApp app;
  app.SetDataFile(HeadlessApp::FileOf({"kept"}));
  constexpr int kAttempts = 50;  // ten seconds
  app.printer.FailSendsFrom(kFirstEntryByte, 0x20, kAttempts);
  app.Type("x").Type(keys::kF3).Wait(1000).Type(keys::kF2).Wait(1000).Type("k");
  const CellGrid before_help = [&] {
    HeadlessApp plain;
    plain.SetDataFile(HeadlessApp::FileOf({"kept"}));
    plain.Type("x");
    EXPECT_EQ(plain.Run(), std::nullopt);
    return plain.grid();
  }();
  EXPECT_EQ(app.Run(), std::nullopt);
  EXPECT_EQ(app.printer.sent(), Heading(std::string(kLabelBlanks) + "Time: 09:00:00") +
                                    " 1. kept\r\n" + EmptyEntriesFrom(2) + "\f\r\n");
  EXPECT_EQ(app.printer.pages_ended(), 1);
  EXPECT_GE(app.clock.NowMs(), kAttempts * ErrorRecovery::kRetryPauseMs);
  // The frames shown: the main screen, help over it, the main screen again.
  std::vector<char> seen;
  for (const CellGrid& g : app.terminal.frames()) {
    const char now = RowText(g, 9, 36, 8) == "[ Help ]" ? 'h' : g == before_help ? '-' : '?';
    if (now != '?' && (seen.empty() || seen.back() != now)) seen.push_back(now);
  }
  EXPECT_EQ(std::string(seen.begin(), seen.end()), "-h-");
  EXPECT_EQ(app.grid(), before_help);
}

TEST(PrintList, APrinterFailureAfterTheMissingFileRecoveryEndsTheProgram) {
  const std::pair<std::uint8_t, int> cases[] = {{0x20, 27}, {0x08, 57}, {0x01, 24}};
  for (const auto& [status, number] : cases) {
    HeadlessApp app;                    // no data file: the recovery creates it and is spent
    app.printer.FailSend(153, status);  // inside " 1. "
    app.Type("x").Type(keys::kF3);
    const std::optional<FatalError> fatal = app.RunToFatalError();
    EXPECT_TRUE(fatal) << "the program went on after status " << int{status};
    if (fatal) {
      EXPECT_EQ(fatal->error.number(), number);
    }
    EXPECT_EQ(app.printer.sent().size(), 153u);
  }
}

}  // namespace
}  // namespace vemo
