// vemo: argument handling and the real platform; the program is the shell.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/error_recovery.h"
#include "platform/instance_lock.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "platform/printer/printer_from_environment.h"
#include "platform/terminal/ncurses_terminal.h"
#include "shell/app.h"
#include "store/task_store.h"

namespace {

// Kept in step with docs/vemo.1; tests/docs checks that every key and every
// printer form has its line.
constexpr char kUsage[] =
    "Usage: vemo [--help | --version]\n"
    "A full-screen list of thirteen one-line tasks.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the name and version and exit\n"
    "\n"
    "Keys:\n"
    "  Up, Down   move the pointer over the entries\n"
    "  F1         edit the selected entry; Enter stores it\n"
    "  F2         show the help window\n"
    "  F3         print the list with the date and time\n"
    "  F4         clear the selected entry\n"
    "  Esc        save the entries and quit\n"
    "\n"
    "Environment:\n"
    "  VEMO_PRINTER=cups         print to the CUPS default destination\n"
    "  VEMO_PRINTER=cups:QUEUE   print to the CUPS queue QUEUE\n"
    "  VEMO_PRINTER=device:PATH  write to a printer device such as /dev/lp0\n"
    "  VEMO_PRINTER=file:PATH    append the printed page to the file PATH\n"
    "  VEMO_PRINTER=none         never print\n"
    "  VEMO_PRINTER unset        the CUPS default, else /dev/lp0, else none\n"
    "  ESCDELAY=MS               wait after Escape for a key sequence (25)\n"
    "  NO_COLOR=1                draw without colours\n"
    "  COLORTERM=truecolor       draw in the exact VGA colours\n"
    "\n"
    "Files:\n"
    "  ./VEMO.DAT  the thirteen entries, in the current directory\n"
    "\n"
    "The data file format and the exit statuses: man vemo\n";

int Usage(const char* argument) {
  std::fprintf(stderr, "vemo: unknown argument '%s'\nTry 'vemo --help'.\n", argument);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::puts("vemo " VEMO_VERSION);
      return 0;
    }
    return Usage(argv[1]);
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("vemo: needs a terminal\n", stderr);
    return 1;
  }

  // Before the terminal is touched: a second vemo saving into the same file
  // would overwrite the first one's entries.
  const vemo::InstanceLock lock(vemo::TaskStore::kDefaultFileName);
  if (lock.state() != vemo::InstanceLock::State::kHeld) {
    std::fprintf(stderr, "vemo: %s\n", lock.Report().c_str());
    return 1;
  }
  lock.RemoveStaleSaveTemporaries();

  vemo::NcursesTerminal terminal;
  if (!terminal.active()) {
    std::fprintf(stderr, "vemo: cannot use this terminal (TERM=%s)\n",
                 std::getenv("TERM") ? std::getenv("TERM") : "");
    return 1;
  }
  vemo::SystemClock clock;
  vemo::PosixFileSystem files;
  // A printer file over its size limit fails the write (EFBIG), a printer
  // error, instead of killing the program.
  signal(SIGXFSZ, SIG_IGN);
  const std::unique_ptr<vemo::PrinterPort> printer = vemo::MakePrinterFromEnvironment();
  vemo::Platform platform(terminal, clock, files, *printer, vemo::EscapeDelayFromEnvironment());
  terminal.RegisterKeys(platform.decoder());
  vemo::App app(platform);
  try {
    const int status = app.Run();
    terminal.Restore();
    if (!app.exit_note().empty()) std::fprintf(stderr, "vemo: %s\n", app.exit_note().c_str());
    return status;
  } catch (const vemo::FatalError& fatal) {
    terminal.Restore();
    std::fprintf(stderr, "vemo: error %d: %s\n", fatal.error.number(),
                 vemo::ErrorText(fatal.error.number()).c_str());
    if (!fatal.error.detail().empty())
      std::fprintf(stderr, "vemo: %s\n", fatal.error.detail().c_str());
    if (fatal.unsaved)
      std::fprintf(stderr, "vemo: the entries could not be saved: %s\n", fatal.unsaved->what());
    if (!app.exit_note().empty()) std::fprintf(stderr, "vemo: %s\n", app.exit_note().c_str());
    return 1;
  }
}
