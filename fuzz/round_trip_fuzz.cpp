// Load, save, load: what is saved loads back to the same entries, and the
// file is exactly the thirteen entries each with CR LF.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/error_recovery.h"
#include "platform/headless/headless_terminal.h"
#include "platform/platform.h"
#include "store/task_store.h"

namespace {

struct Store {
  vemo::TestClock clock;
  vemo::HeadlessTerminal terminal{clock};
  vemo::MemoryFileSystem files;
  vemo::ScriptedPrinter printer;
  vemo::Platform platform{terminal, clock, files, printer};
  vemo::ErrorRecovery recovery{platform};
  vemo::TaskStore store{platform, recovery};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Store s;
  s.store.SetFileName("VEMO.DAT");
  s.files.Put("VEMO.DAT", std::string(reinterpret_cast<const char*>(data), size));
  s.store.LoadList();
  std::string entries[vemo::TaskStore::kEntries];
  std::string layout;
  for (int n = 1; n <= vemo::TaskStore::kEntries; ++n) {
    entries[n - 1] = s.store.Entry(n);
    layout += entries[n - 1] + "\r\n";
  }
  s.store.SaveList();  // writes, then loads the file back
  if (s.files.Get("VEMO.DAT") != layout) std::abort();
  for (int n = 1; n <= vemo::TaskStore::kEntries; ++n)
    if (s.store.Entry(n) != entries[n - 1]) std::abort();
  return 0;
}
