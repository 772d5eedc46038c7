// vemo: argument handling and the real platform; the program is the shell.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/error_recovery.h"
#include "platform/instance_lock.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "platform/printer/printer_from_environment.h"
#include "platform/terminal/ncurses_terminal.h"
#include "shell/app.h"
#include "shell/check_printer.h"
#include "shell/command_line.h"
#include "shell/standard_output.h"

int main(int argc, char** argv) {
  const vemo::CommandLine command = vemo::ParseCommandLine(argc, argv);
  if (!command.error.empty()) {
    std::fputs(vemo::UsageErrorMessage(command).c_str(), stderr);
    return 2;
  }
  switch (command.action) {
    case vemo::CommandAction::kShowHelp:
      return vemo::WriteStandardOutputAndClose(vemo::HelpText()) ? 0 : 1;
    case vemo::CommandAction::kShowVersion:
      return vemo::WriteStandardOutputAndClose("vemo " VEMO_VERSION "\n") ? 0 : 1;
    case vemo::CommandAction::kCheckPrinter: {
      const vemo::PrinterChoice choice = vemo::ChoosePrinter(std::getenv("VEMO_PRINTER"));
      const vemo::PrinterCheck check = vemo::CheckPrinter(*choice.printer, choice.what, choice.why);
      return vemo::WriteStandardOutputAndClose(check.report) && check.ready ? 0 : 1;
    }
    case vemo::CommandAction::kRunList: break;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("vemo: needs a terminal\n", stderr);
    return 1;
  }

  // Before the terminal is touched: a second vemo saving into the same file
  // would overwrite the first one's entries.
  const vemo::InstanceLock lock(".");
  if (lock.state() == vemo::InstanceLock::State::kInUse) {
    std::fprintf(stderr, "vemo: VEMO.DAT in %s is in use by another vemo\n",
                 vemo::CurrentDirectory().c_str());
    return 1;
  }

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
    return status;
  } catch (const vemo::FatalError& fatal) {
    terminal.Restore();
    std::fprintf(stderr, "vemo: error %d: %s\n", fatal.error.number(),
                 vemo::ErrorText(fatal.error.number()).c_str());
    if (!fatal.error.detail().empty())
      std::fprintf(stderr, "vemo: %s\n", fatal.error.detail().c_str());
    if (fatal.unsaved)
      std::fprintf(stderr, "vemo: the entries could not be saved: %s\n", fatal.unsaved->what());
    return 1;
  }
}
