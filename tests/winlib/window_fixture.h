// A window stack on the headless platform, over a patterned screen.
#pragma once

#include <gtest/gtest.h>

#include "grid_fixtures.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "winlib/window_stack.h"

namespace vemo::testing {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { grid = PatternGrid(); }

  TestClock clock;
  HeadlessTerminal terminal{clock};
  MemoryFileSystem files;
  ScriptedPrinter printer;
  KeyDecoder keys;
  Platform platform{terminal, clock, files, printer, keys};
  WindowStack windows{platform};
  CellGrid& grid = platform.grid();
};

}  // namespace vemo::testing
