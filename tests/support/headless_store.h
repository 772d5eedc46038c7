// A task store on the headless platform, with nothing above it: what the
// store's own tests work on, on the memory file system or (for the tests
// of real files) another one. The members keep the names the fixtures use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/error_recovery.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "store/task_store.h"

namespace vemo {

template <typename Files>
struct HeadlessStoreOn {
  explicit HeadlessStoreOn(const std::string& file_name = "VEMO.DAT") {
    store_.SetFileName(file_name);
  }

  TestClock clock_;
  HeadlessTerminal terminal_{clock_};
  Files files_;
  ScriptedPrinter printer_;
  KeyDecoder keys_;
  Platform platform_{terminal_, clock_, files_, printer_, keys_};
  ErrorRecovery recovery_{[this](std::int64_t ms) { platform_.Pause(ms); }};
  TaskStore store_{files_, platform_.console(), [this] { platform_.traps().Service(); }, recovery_};
};

using HeadlessStore = HeadlessStoreOn<MemoryFileSystem>;

}  // namespace vemo
