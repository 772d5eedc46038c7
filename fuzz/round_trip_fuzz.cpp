// Load, save, load, save: what is saved loads back to the same entries; the
// file is the thirteen entries each with CR LF, then the input's lines after
// its thirteenth and, from a Ctrl-Z on, all its bytes after the data, which
// are the end of the input byte for byte; a second save writes the same
// bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/error_recovery.h"
#include "platform/core/platform.h"
#include "platform/headless/headless_terminal.h"
#include "platform/headless/memory_file_system.h"
#include "platform/headless/scripted_printer.h"
#include "platform/headless/test_clock.h"
#include "platform/input/key_decoder.h"
#include "store/list_codec.h"
#include "store/task_store.h"

namespace {

struct Store {
  vemo::TestClock clock;
  vemo::HeadlessTerminal terminal{clock};
  vemo::MemoryFileSystem files;
  vemo::ScriptedPrinter printer;
  vemo::KeyDecoder keys;
  vemo::Platform platform{terminal, clock, files, printer, keys};
  vemo::ErrorRecovery recovery{[this](std::int64_t ms) { platform.Pause(ms); }};
  vemo::TaskStore store{files, platform.console(), [this] { platform.traps().Service(); },
                        recovery};
};

// How many lines the reader finds in the bytes.
int LineCount(std::string_view bytes) {
  vemo::LineReader reader(bytes);
  int lines = 0;
  while (reader.Next()) ++lines;
  return lines;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Store s;
  s.store.SetFileName("VEMO.DAT");
  s.files.Put("VEMO.DAT", input);
  s.store.LoadList();
  std::string entries[vemo::TaskStore::kEntries];
  std::string layout;
  for (int n = 1; n <= vemo::TaskStore::kEntries; ++n) {
    entries[n - 1] = s.store.Entry(n);
    layout += entries[n - 1] + "\r\n";
  }
  s.store.SaveList();  // writes, then loads the file back
  const std::string saved = s.files.Get("VEMO.DAT");
  if (saved.compare(0, layout.size(), layout) != 0) std::abort();
  const std::string_view kept = std::string_view(saved).substr(layout.size());
  if (!EndsWith(input, kept)) std::abort();
  // A Ctrl-Z and everything after it are always kept.
  const std::size_t ctrl_z = input.find('\x1a');
  if (ctrl_z != std::string::npos && !EndsWith(kept, std::string_view(input).substr(ctrl_z)))
    std::abort();
  // Kept data holds a line; a file of thirteen lines or fewer keeps none.
  const std::string_view kept_data = kept.substr(0, kept.find('\x1a'));
  if (!kept_data.empty() && kept_data.find_first_not_of('\n') == std::string_view::npos &&
      ctrl_z == std::string::npos)
    std::abort();
  if (LineCount(input) <= vemo::TaskStore::kEntries &&
      kept_data.find_first_not_of('\n') != std::string_view::npos)
    std::abort();
  for (int n = 1; n <= vemo::TaskStore::kEntries; ++n)
    if (s.store.Entry(n) != entries[n - 1]) std::abort();
  s.store.SaveList();
  if (s.files.Get("VEMO.DAT") != saved) std::abort();
  return 0;
}
