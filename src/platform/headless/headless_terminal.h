// The headless platform: a terminal fed from a script of timed key bytes, a
// clock that only the script moves, files in memory, and a printer with
// scripted status bytes. The whole program runs on it in tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/printer_port.h"
#include "platform/terminal.h"

namespace vemo {

// Thrown when the program waits for input with no input left in the script:
// the test has seen all it wanted to.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

class TestClock final : public Clock {
 public:
  // Wall-clock time as seconds since the local epoch of the test: the date
  // and time texts are derived from it.
  explicit TestClock(std::int64_t start_ms = 0) : now_ms_(start_ms) {}
  std::string DateText() override { return date_; }
  std::string TimeText() override;
  std::int64_t NowMs() override { return now_ms_; }

  void Advance(std::int64_t ms) { now_ms_ += ms; }
  void SetNow(std::int64_t ms) { now_ms_ = ms; }
  void SetDate(std::string date) { date_ = std::move(date); }
  // The time of day at NowMs() == 0, in seconds after midnight.
  void SetTimeOfDay(int seconds) { time_of_day_s_ = seconds; }

 private:
  std::int64_t now_ms_;
  std::string date_ = "12-23-2026";
  int time_of_day_s_ = 9 * 3600;
};

class HeadlessTerminal final : public Terminal {
 public:
  explicit HeadlessTerminal(TestClock& clock) : clock_(clock) {}

  // Key bytes that arrive at the clock's current time plus delay_ms.
  void Type(std::string_view bytes, std::int64_t delay_ms = 0);
  // Key bytes that arrive at an absolute time.
  void TypeAt(std::int64_t at_ms, std::string_view bytes);
  // A stop signal that arrives at the clock's current time plus delay_ms.
  void Signal(int signal_number, std::int64_t delay_ms = 0);
  // The terminal takes this size at an absolute time (it starts at 80 x 25).
  void ResizeAt(std::int64_t at_ms, int cols, int lines);

  std::string ReadAvailable() override;
  void WaitForInput(int timeout_ms) override;
  void Present(const CellGrid& grid) override;
  void AnimationPause() override { ++animation_steps_; }
  int TakeStopSignal() override;
  bool ScreenHidden() override { return !layout_.fits; }
  void KeyboardProtocolAnswered() override { ++protocol_answers_; }
  bool MouseToScreen(MouseReport& report) const override { return ToScreenCell(layout_, report); }
  // The screen shown on a terminal of this size, for mouse reports.
  void SetSize(int lines, int cols) { layout_ = LayoutFor(lines, cols); }

  // Every frame presented, oldest first.
  const std::vector<CellGrid>& frames() const { return frames_; }
  int animation_steps() const { return animation_steps_; }
  // How often the program went to sleep waiting for input.
  int waits() const { return waits_; }
  bool script_empty() const { return script_.empty(); }
  // How often a kitty keyboard protocol answer came in with the keys.
  int protocol_answers() const { return protocol_answers_; }

 private:
  struct Entry {
    std::int64_t at_ms;
    std::string bytes;
    int signal_number = 0;
    int cols = 0;  // a resize, when not 0
    int lines = 0;
  };
  void Insert(Entry entry);

  TestClock& clock_;
  std::deque<Entry> script_;
  std::vector<CellGrid> frames_;
  int animation_steps_ = 0;
  int waits_ = 0;
  int pending_signal_ = 0;
  ScreenLayout layout_ = LayoutFor(CellGrid::kRows, CellGrid::kCols);
  int protocol_answers_ = 0;
};

// Files in memory, keyed by name, with failures on request. Put is a write
// by another program: after a read or replace here, it is a change on disk.
class MemoryFileSystem final : public FileSystem {
 public:
  std::string ReadFile(const std::string& path) override;
  void ReplaceFile(const std::string& path, std::string_view bytes) override;
  bool ChangedOnDisk(const std::string& path) override;

  void Put(const std::string& path, std::string bytes) {
    files_[path] = std::move(bytes);
    ++versions_[path];
  }
  // What another program does to the files right after this program's next
  // read of path, while this one runs on (Put new bytes, Remove it).
  void AfterNextRead(const std::string& path, std::function<void(MemoryFileSystem&)> action) {
    after_read_[path] = std::move(action);
  }
  bool Exists(const std::string& path) const { return files_.count(path) != 0; }
  const std::string& Get(const std::string& path) const { return files_.at(path); }
  void Remove(const std::string& path) { files_.erase(path); }

  // The next `times` reads (or replaces) fail with this error number.
  void FailReads(int error_number, int times = 1) {
    read_failures_.assign(static_cast<std::size_t>(times), error_number);
  }
  void FailReplaces(int error_number, int times = 1) {
    replace_failures_.assign(static_cast<std::size_t>(times), error_number);
  }
  // The next `times` replaces run out of memory: they throw std::bad_alloc,
  // as the allocation of the bytes or a copy of them would.
  void RunOutOfMemoryInReplaces(int times = 1) { out_of_memory_replaces_ = times; }

  int reads() const { return reads_; }
  int replaces() const { return replaces_; }

 private:
  std::map<std::string, std::string> files_;
  std::map<std::string, int> versions_;  // writes of each file, by anyone
  std::map<std::string, int> seen_;      // the version this program last read or wrote
  std::map<std::string, std::function<void(MemoryFileSystem&)>> after_read_;
  std::deque<int> read_failures_;
  std::deque<int> replace_failures_;
  int out_of_memory_replaces_ = 0;
  int reads_ = 0;
  int replaces_ = 0;
};

// A printer whose status bytes the test sets; what it was sent is kept.
class ScriptedPrinter final : public PrinterPort {
 public:
  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override { ++pages_ended_; }

  void SetStatus(std::uint8_t status) { status_ = status; }
  // The byte at this send count (0-based, counted over all sends) reports
  // this status instead, and is not taken.
  void FailSend(int send_index, std::uint8_t status) { failures_[send_index] = status; }

  const std::string& sent() const { return sent_; }
  int status_queries() const { return status_queries_; }
  int pages_ended() const { return pages_ended_; }

 private:
  std::uint8_t status_ = 0x90;
  std::map<int, std::uint8_t> failures_;
  std::string sent_;
  int sends_ = 0;
  int status_queries_ = 0;
  int pages_ended_ = 0;
};

}  // namespace vemo
