// A window stack on a bare cell grid and console, over a patterned screen.
// Each animation step the stack shows is kept as the grid stood.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "grid_fixtures.h"
#include "platform/core/cell_grid.h"
#include "platform/core/console.h"
#include "winlib/window_stack.h"

namespace vemo::testing {

class WindowTest : public ::testing::Test {
 protected:
  // A present step that keeps the grid in `shown`.
  WindowStack::PresentStep KeepShown() {
    return [this] { shown.push_back(grid); };
  }

  CellGrid grid = PatternGrid();
  Console console{grid};
  std::vector<CellGrid> shown;
  WindowStack windows{grid, console, KeepShown()};
};

}  // namespace vemo::testing
