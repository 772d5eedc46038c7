// The platform's inner pieces: decoding a burst of keys, presenting a frame
// through the real terminal backend, saving and restoring the whole screen,
// and the atomic replace that saves the data file.
//
// Presenting runs the real terminal backend on a pseudo-terminal: for the
// length of one benchmark the pty's slave stands in for stdin and stdout,
// and a thread plays the terminal, reading (and counting) everything sent.
// The "bytes" counter is what one frame costs the terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/cell_grid.h"
#include "platform/input/key_decoder.h"
#include "platform/posix/files/posix_file_system.h"
#include "platform/terminal/tty_terminal.h"
#include "winlib/cell_primitives.h"

namespace vemo {
namespace {

// What a fast typist or a key held down delivers in one read: cursor keys
// in the xterm, SS3 and modified forms, function keys, kitty-protocol
// keys, text in UTF-8 and one unknown sequence.
const std::string& KeyBurst() {
  static const std::string burst = [] {
    std::string b;
    for (int i = 0; i < 8; ++i) {
      b += "\x1b[A\x1b[B\x1bOA\x1b[1;5B\x1b[5~\x1b[6~\x1bOP\x1b[15~\x1b[1;2Q";
      b += "\x1b[27u\x1b[13u\x1b[97;5u\x1b[200~paste\x1b[201~";
      b += "text \xc3\xa9\xc3\xbc\xe2\x94\x80\x1b[99;99X\r\x7f";
    }
    return b;
  }();
  return burst;
}

void BM_DecodeKeyBurst(benchmark::State& state) {
  const std::string& burst = KeyBurst();
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  keys.reserve(512);
  std::int64_t now_ms = 0;
  std::size_t decoded = 0;
  for (auto _ : state) {
    keys.clear();
    decoder.Feed(burst, ++now_ms, keys);
    decoded = keys.size();
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["keys"] = static_cast<double>(decoded);
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(decoded),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_DecodeKeyBurst);

// The real backend on an 80 x 25 pseudo-terminal, with a reader that keeps
// the pty from filling and counts the bytes.
class PtyTerminal {
 public:
  PtyTerminal() {
    winsize size{};
    size.ws_row = CellGrid::kRows;
    size.ws_col = CellGrid::kCols;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    std::cout.flush();
    std::fflush(stdout);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    reader_ = std::thread([this] { Drain(); });
    terminal_ = std::make_unique<TtyTerminal>();
  }

  ~PtyTerminal() {
    terminal_.reset();
    std::fflush(stdout);
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    close(saved_in_);
    close(saved_out_);
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }

  TtyTerminal& terminal() { return *terminal_; }

  // The bytes read so far, once the terminal has gone quiet.
  std::uint64_t SettledBytes() {
    std::uint64_t before = bytes_.load();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::uint64_t now = bytes_.load();
      if (now == before) return now;
      before = now;
    }
  }

 private:
  void Drain() {
    std::array<char, 65536> buffer;
    while (!stop_) {
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 10) <= 0) continue;
      const ssize_t n = read(master_, buffer.data(), buffer.size());
      if (n > 0) bytes_ += static_cast<std::uint64_t>(n);
    }
  }

  int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> bytes_{0};
  std::thread reader_;
  std::unique_ptr<TtyTerminal> terminal_;
};

// Two screens that differ in every cell: text of all kinds in the list's,
// the menu's and the title's colours.
CellGrid PatternGrid(int phase) {
  static constexpr std::uint8_t kAttrs[] = {0x70, 0x17, 0x1F, 0x07, 0x4E};
  CellGrid grid;
  for (int row = 1; row <= CellGrid::kRows; ++row)
    for (int col = 1; col <= CellGrid::kCols; ++col)
      grid.At(row, col) = Cell{static_cast<std::uint8_t>(33 + (row * 7 + col + phase * 13) % 220),
                               kAttrs[static_cast<std::size_t>(row + phase) % 5]};
  return grid;
}

// Alternates between frames a and b; "bytes" is the mean sent per frame.
void PresentAlternating(benchmark::State& state, const CellGrid& a, const CellGrid& b) {
  PtyTerminal pty;
  pty.terminal().Present(a);
  const std::uint64_t start = pty.SettledBytes();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    pty.terminal().Present(flip ? b : a);
  }
  const double sent = static_cast<double>(pty.SettledBytes() - start);
  state.counters["bytes"] = sent / static_cast<double>(state.iterations());
}

void BM_PresentUnchanged(benchmark::State& state) {
  const CellGrid grid = PatternGrid(0);
  PresentAlternating(state, grid, grid);
}
BENCHMARK(BM_PresentUnchanged);

// The pointer moving one row: two cells blanked, two written.
void BM_PresentPointerMove(benchmark::State& state) {
  CellGrid a = PatternGrid(0);
  CellGrid b = a;
  a.At(8, 8) = Cell{'-', 0x70};
  a.At(8, 9) = Cell{'>', 0x70};
  b.At(9, 8) = Cell{'-', 0x70};
  b.At(9, 9) = Cell{'>', 0x70};
  PresentAlternating(state, a, b);
}
BENCHMARK(BM_PresentPointerMove);

void BM_PresentOneCellChanged(benchmark::State& state) {
  const CellGrid a = PatternGrid(0);
  CellGrid b = a;
  b.At(13, 40) = Cell{'*', 0x4E};
  PresentAlternating(state, a, b);
}
BENCHMARK(BM_PresentOneCellChanged);

void BM_PresentAllCellsChanged(benchmark::State& state) {
  PresentAlternating(state, PatternGrid(0), PatternGrid(1));
}
BENCHMARK(BM_PresentAllCellsChanged);

void BM_QSaveQRestFullScreen(benchmark::State& state) {
  CellGrid grid = PatternGrid(0);
  std::vector<std::uint16_t> buffer(CellGrid::kCells + 1);
  for (auto _ : state) {
    QSAVE(grid, 1, 1, CellGrid::kRows, CellGrid::kCols, buffer, 0);
    benchmark::DoNotOptimize(buffer.data());
    QREST(grid, 1, 1, CellGrid::kRows, CellGrid::kCols, buffer, 0);
    benchmark::DoNotOptimize(&grid);
  }
  state.counters["cells"] = 2.0 * CellGrid::kCells;
}
BENCHMARK(BM_QSaveQRestFullScreen);

// The save at exit: thirteen entries replaced atomically, fsync'd, in the
// temporary directory (TMPDIR; put it on the disk to measure).
void BM_ReplaceDataFile(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string dir_template = (fs::temp_directory_path() / "vemo-bench-XXXXXX").string();
  if (mkdtemp(dir_template.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const fs::path dir = dir_template;
  std::string bytes;
  for (int n = 1; n <= 13; ++n)
    bytes += "Task number " + std::to_string(n) + " with some words in it\r\n";
  PosixFileSystem files;
  const std::string path = (dir / "VEMO.DAT").string();
  for (auto _ : state) files.ReplaceFile(path, bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  fs::remove_all(dir);
}
BENCHMARK(BM_ReplaceDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vemo
