// The whole program on the headless platform: a test types keys into the
// script, runs the program until it ends or waits for input with the script
// used up, and looks at the cells and the files.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_list_watch.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"

namespace vemo {

// Key byte sequences as an xterm sends them.
namespace keys {
inline constexpr std::string_view kF1 = "\x1bOP", kF2 = "\x1bOQ", kF3 = "\x1bOR", kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~", kShiftF2 = "\x1b[1;2Q";
inline constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kLeft = "\x1b[D",
                                  kRight = "\x1b[C";
inline constexpr std::string_view kEnter = "\r", kBackspace = "\x7f", kTab = "\t";
// A lone Escape: the decoder takes it as the Escape key once its delay has
// passed, which the headless clock does when the program next waits.
inline constexpr std::string_view kEscape = "\x1b";
}  // namespace keys

// n empty lines of the data file: "\r\n" n times.
std::string CrLfs(int n);

class HeadlessApp {
 public:
  HeadlessApp();
  ~HeadlessApp();

  // Each call's keys arrive 50 ms after the previous call's (or 10 ms from
  // now, when the clock has passed that), so that a lone Escape times out
  // before the next key arrives and keys of separate calls count as typed
  // apart.
  HeadlessApp& Type(std::string_view bytes);
  HeadlessApp& Wait(std::int64_t ms);
  // Another program writes the data file (nothing: removes it) in the
  // gap before the next key, and the watch sees it.
  HeadlessApp& WriteFromOutside(std::optional<std::string> bytes);
  // Runs the action in the gap before the next key, inside the program's
  // wait: to look at the program while it runs, or to change its world.
  HeadlessApp& Then(std::function<void()> action);

  // Runs the program until it exits (returns its status, 1 after an error
  // that ended it) or waits for input with nothing left to type (returns
  // nothing; the program is still "running").
  std::optional<int> Run();
  // Runs the program expecting it to end on an error: the error, or nothing
  // when it exited or went on waiting instead.
  std::optional<FatalError> RunToFatalError();

  const CellGrid& grid() const { return platform_->grid(); }
  std::string Row(int row, int col = 1, int length = 80) const;
  Cell At(int row, int col) const { return platform_->grid().At(row, col); }

  TestClock clock;
  HeadlessTerminal terminal{clock};
  MemoryFileSystem files;
  ScriptedPrinter printer;
  KeyDecoder keys;
  ScriptedListWatch watch{terminal};  // its descriptor wakes the waits, as the real watch's does

  Platform& platform() { return *platform_; }
  App& app() { return *app_; }

  // The data file's bytes, or nothing when it does not exist.
  std::optional<std::string> DataFile() const;
  void SetDataFile(std::string bytes) { files.Put("VEMO.DAT", std::move(bytes)); }
  // Thirteen lines, each with CR LF.
  static std::string FileOf(std::initializer_list<std::string_view> entries);

 private:
  std::int64_t next_key_ms_ = 0;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<App> app_;
  bool finished_ = false;
};

}  // namespace vemo
