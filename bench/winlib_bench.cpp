// The window library's cost per cell: a full-screen fill, a large window
// opened and removed, and the animated title window. "cells" counts every
// cell written or copied (save, frame boxes, shadow, restore), and the
// per_cell counter is the time for one of them.
#include <benchmark/benchmark.h>

#include "platform/core/cell_grid.h"
#include "platform/core/console.h"
#include "winlib/cell_primitives.h"
#include "winlib/growing_frame.h"
#include "winlib/window_stack.h"

namespace vemo {
namespace {

// Each animation step is shown to nobody: the benchmarks time the library,
// not a terminal.
struct BenchScreen {
  CellGrid grid;
  Console console{grid};
  WindowStack windows{grid, console, [this] { benchmark::DoNotOptimize(&grid); }};
};

void ReportCells(benchmark::State& state, double cells_per_iteration) {
  state.counters["cells"] = cells_per_iteration;
  state.counters["per_cell"] =
      benchmark::Counter(cells_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

// Cells one OpenWindow + RemoveWindow writes or copies, shadow 1.
double WindowCells(int row, int col, int height, int width, bool explode) {
  const double saved = (height + 1.0) * (width + 2.0);
  const double shadow = 2.0 * (height - 1) + width;
  double frames = static_cast<double>(height) * width;
  if (explode) {
    frames = 0;
    for (const Box& box : GrowingFrameBoxes(row, col, height, width))
      if (box.height > 2 && box.width > 2) frames += static_cast<double>(box.height) * box.width;
  }
  return 2 * saved + shadow + frames;
}

void BM_QFillFullScreen(benchmark::State& state) {
  CellGrid grid;
  int ch = 0;
  for (auto _ : state) {
    QFILL(grid, 1, 1, 25, 80, ch++ & 0xFF, 23);
    benchmark::DoNotOptimize(&grid);
  }
  ReportCells(state, CellGrid::kCells);
}
BENCHMARK(BM_QFillFullScreen);

void BM_OpenRemove69x15(benchmark::State& state) {
  BenchScreen s;
  for (auto _ : state) {
    s.windows.OpenWindow(5, 6, 15, 69, 112, 2, 1, 0);
    s.windows.RemoveWindow();
    benchmark::DoNotOptimize(&s.grid);
  }
  ReportCells(state, WindowCells(5, 6, 15, 69, false));
}
BENCHMARK(BM_OpenRemove69x15);

void BM_AnimatedTitleWindow(benchmark::State& state) {
  BenchScreen s;
  for (auto _ : state) {
    s.windows.OpenWindow(7, 15, 12, 50, 112, 2, 1, 1);
    s.windows.RemoveWindow();
    benchmark::DoNotOptimize(&s.grid);
  }
  ReportCells(state, WindowCells(7, 15, 12, 50, true));
}
BENCHMARK(BM_AnimatedTitleWindow);

}  // namespace
}  // namespace vemo
