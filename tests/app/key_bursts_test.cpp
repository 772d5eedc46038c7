// Keys that arrive together, in one read, act exactly as the same keys
// typed one by one: in order, each after the program's reaction to the one
// before, none merged with another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_table.h"
#include "support/headless_app.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

struct Outcome {
  CellGrid screen;  // as the keys left it
  std::string file;
  int selected_row = 0;
};

struct BurstCase {
  const char* name;
  bool printer_fails;              // F3 is typed first: the burst meets the error window
  std::vector<std::string> first;  // typed one by one before the burst
  std::vector<std::string> burst;
  int row;  // the pointer's row afterwards
  std::vector<std::string> entries;
};

std::string S(std::string_view keys) { return std::string(keys); }

// A press and release of the first button, as SGR mouse reports.
std::string Click(int row, int col) {
  const std::string at = ";" + std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0" + at + "M\x1b[<0" + at + "m";
}

const std::string kFile = HeadlessApp::FileOf({"one", "two", "three"});

// The keys of c, the burst either in one read or one key per read, then
// Escape on its own.
Outcome Play(const BurstCase& c, bool in_one_read) {
  HeadlessApp app;
  app.SetDataFile(kFile);
  if (c.printer_fails) app.printer.SetStatus(0x10);
  app.Type("x");
  if (c.printer_fails) app.Type(keys::kF3);
  for (const std::string& key : c.first) app.Type(key);
  if (in_one_read) {
    std::string all;
    for (const std::string& key : c.burst) all += key;
    app.Type(all);
  } else {
    for (const std::string& key : c.burst) app.Type(key);
  }
  app.Wait(3000).Type(keys::kEscape);
  Outcome outcome;
  EXPECT_EQ(app.Run(), 0);
  const auto& frames = app.terminal.frames();
  // The last frame is the exit's cleared screen; the one before it is what
  // the keys left.
  if (frames.size() >= 2) outcome.screen = frames[frames.size() - 2];
  outcome.file = app.DataFile().value_or("");
  outcome.selected_row = app.app().session().selected_row;
  return outcome;
}

std::string FileOf(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const std::string& e : entries) bytes += e + "\r\n";
  for (std::size_t n = entries.size(); n < 13; ++n) bytes += "\r\n";
  return bytes;
}

TEST(KeyBursts, AKeyBurstActsAsTheSameKeysTypedOneByOne) {
  const std::string down = S(keys::kDown), up = S(keys::kUp), f1 = S(keys::kF1), f4 = S(keys::kF4);
  const std::string f2 = S(keys::kF2), enter = S(keys::kEnter);
  // clang-format off
  const BurstCase cases[] = {
      {"three Downs move three entries", false, {}, {down, down, down}, 11, {"one", "two", "three"}},
      {"Down, then four Ups wrap", false, {}, {down, up, up, up, up}, 18, {"one", "two", "three"}},
      {"Down F1 Z Enter edits entry 2", false, {}, {down, f1, "Z", enter}, 9, {"one", "twoZ", "three"}},
      {"F1 Y Enter Down F4 stores, then clears the next entry",
       false, {}, {f1, "Y", enter, down, f4}, 9, {"oneY", "", "three"}},
      {"F4 Down F4 clears two entries", false, {}, {f4, down, f4}, 9, {"", "", "three"}},
      {"Enter then Down inside an edit stores and moves",
       false, {f1}, {"W", enter, down}, 9, {"oneW", "two", "three"}},
      {"F2, a key to close help, then Down", false, {}, {f2, "q", down}, 9, {"one", "two", "three"}},
      // A click is a key like any other.
      {"a click on entry 3, then F4", false, {}, {Click(10, 20), f4}, 10, {"one", "two", ""}},
      {"a click on <F1> Edit, typing, Enter", false, {}, {Click(3, 10), "Q", enter}, 8, {"oneQ", "two", "three"}},
      // F3 is served right after a pass turns the up trap on: during the
      // printer error window Up moves at once, a Down is remembered in the
      // held down trap and moves once the command is over, and F4 and F1 act
      // at once. Edit mode turns the cursor traps off, which forgets the
      // remembered Down; the Down after the edit reaches the keyboard and is
      // dropped.
      {"during the error window: Down F4 z Up", true, {}, {down, f4, "z", up}, 8, {"", "two", "three"}},
      {"during the error window: Down F1 k Enter Down",
       true, {}, {down, f1, "k", enter, down}, 8, {"onek", "two", "three"}},
  };
  // clang-format on
  ForEachCase(cases, [](const BurstCase& c) {
    const Outcome together = Play(c, true);
    const Outcome apart = Play(c, false);
    EXPECT_EQ(apart.selected_row, c.row);
    EXPECT_EQ(apart.file, FileOf(c.entries));
    EXPECT_EQ(together.selected_row, apart.selected_row);
    EXPECT_EQ(together.file, apart.file);
    EXPECT_EQ(together.screen, apart.screen) << "\n"
                                             << DumpGrid(together.screen, 1, 25) << "\n"
                                             << DumpGrid(apart.screen, 1, 25);
  });
}

}  // namespace
}  // namespace vemo
