// A window stack on the headless platform, over a patterned screen.
#pragma once

#include <gtest/gtest.h>

#include "grid_fixtures.h"
#include "platform/headless/headless_terminal.h"
#include "platform/platform.h"
#include "winlib/window_stack.h"

namespace vemo::testing {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { grid = PatternGrid(); }

  TestClock clock;
  HeadlessTerminal terminal{clock};
  MemoryFileSystem files;
  ScriptedPrinter printer;
  Platform platform{terminal, clock, files, printer};
  WindowStack windows{platform};
  CellGrid& grid = platform.grid();
};

}  // namespace vemo::testing
