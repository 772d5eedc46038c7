// vemo: argument handling and the real platform; the program is the shell.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "cli/change_list.h"
#include "cli/check_printer.h"
#include "cli/command_line.h"
#include "cli/data_file_option.h"
#include "cli/list_entries.h"
#include "cli/standard_output.h"
#include "platform/core/platform.h"
#include "platform/input/key_decoder.h"
#include "platform/posix/files/data_file_preparation.h"
#include "platform/posix/files/inotify_list_watch.h"
#include "platform/posix/files/posix_file_system.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/report_text.h"
#include "platform/posix/system_clock.h"
#include "platform/printer/printer_from_environment.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_terminal.h"

namespace {

// The release number, and how it stands to the mark the screens show.
constexpr char kVersionText[] =
    "vemo " VEMO_VERSION
    "\n"
    "The \"Ver 1.01sw\" on the title screen and in the menu is part of the\n"
    "screens' fixed design: it reads the same in every release.\n";

// The actions that answer and end without the full screen: help, the
// version, the entries listed, added or cleared, the printer checked. Nothing for the list.
std::optional<int> RunWithoutScreen(const vemo::CommandLine& command,
                                    const std::string& data_file) {
  switch (command.action) {
    case vemo::CommandAction::kShowHelp:
      return vemo::WriteStandardOutputAndClose(vemo::HelpText()) ? 0 : 1;
    case vemo::CommandAction::kShowVersion:
      return vemo::WriteStandardOutputAndClose(kVersionText) ? 0 : 1;
    case vemo::CommandAction::kListEntries: return vemo::ListEntries(data_file, command.all);
    case vemo::CommandAction::kAddEntry: return vemo::AddEntry(data_file, command.add_text);
    case vemo::CommandAction::kClearEntry:
      return vemo::ClearEntryOfFile(data_file, command.clear_entry);
    case vemo::CommandAction::kCheckPrinter: {
      const vemo::PrinterChoice choice = vemo::ChoosePrinter(std::getenv("VEMO_PRINTER"));
      const vemo::PrinterCheck check = vemo::CheckPrinter(*choice.printer, choice.what, choice.why);
      return vemo::WriteStandardOutputAndClose(check.report) && check.ready ? 0 : 1;
    }
    case vemo::CommandAction::kRunList: break;
  }
  return std::nullopt;
}

// What the program has to tell once the terminal is put back: the error
// that ended it, when one did, and where the entries went.
void ReportEnding(const vemo::App& app) {
  if (const std::optional<vemo::FatalError>& fatal = app.fatal_error()) {
    const int number = fatal->error.number();
    vemo::Report({"error ", std::to_string(number), ": ", vemo::ErrorText(number)});
    if (!fatal->error.detail().empty()) vemo::Report(fatal->error.detail());
    if (fatal->unsaved) vemo::Report({"the entries could not be saved: ", fatal->unsaved->what()});
  }
  if (!app.exit_note().empty()) vemo::Report(app.exit_note());
}

// The list on the terminal that shows the first frame: its files, clock,
// printer and keys. Kept out of RunOnTerminal, whose stack the first frame
// is made on: these objects take some 7 KB of stack, pages the kernel would
// otherwise have to give the program before that frame.
[[gnu::noinline]] int RunList(vemo::TtyTerminal& terminal, const std::string& data_file,
                              vemo::InstanceLock& lock,
                              const std::vector<std::string>& start_notes) {
  vemo::SystemClock clock;
  vemo::PosixFileSystem files;
  // A list made at the start, saved, or replaced by another program is
  // another file: a hard link made to it later must meet this vemo's lock
  // too.
  files.SetOnFileSeen([&](const std::string& path) {
    if (path == data_file) lock.FollowDataFile();
  });
  const std::unique_ptr<vemo::PrinterPort> printer = vemo::MakePrinterFromEnvironment();
  vemo::KeyDecoder keys(vemo::EscapeDelayFromEnvironment());
  keys.SetTypedCharset(terminal.TypedTextCharset());
  keys.AddSequences(terminal.ExtraKeySequences());
  vemo::Platform platform(terminal, clock, files, *printer, keys);
  // Another program's writes show at once.
  vemo::InotifyListWatch watch(data_file, lock.RealDataFile());
  platform.SetListWatch(&watch);
  vemo::App app(platform, data_file);
  const int status = app.Run();
  terminal.Restore();
  for (const std::string& note : start_notes) vemo::Report(note);
  ReportEnding(app);
  return status;
}

// The list on the real terminal while the lock is held. The data file is
// made ready once the terminal shows its first frame, which needs nothing
// of it: the list is read after the title screen.
int RunOnTerminal(const std::string& data_file, vemo::InstanceLock& lock) {
  vemo::TtyTerminal terminal;
  // Another vemo that reached the list meanwhile, by another of its names,
  // or a lock file that cannot be made: the terminal is put back at once.
  if (!lock.FinishTaking()) {
    terminal.Restore();
    vemo::Report(lock.Report());
    return 1;
  }
  const std::vector<std::string> start_notes = vemo::PrepareDataFile(data_file, lock);
  if (!terminal.active()) {
    for (const std::string& note : start_notes) vemo::Report(note);
    vemo::Report(terminal.failure());
    return 1;
  }
  return RunList(terminal, data_file, lock, start_notes);
}

int Run(int argc, char** argv) {
  const vemo::CommandLine command = vemo::ParseCommandLine(argc, argv);
  if (!command.error.empty()) {
    std::fputs(vemo::UsageErrorMessage(command).c_str(), stderr);
    return 2;
  }
  const std::string data_file = vemo::DataFileOf(command, std::getenv("VEMO_FILE"));
  if (const std::optional<int> status = RunWithoutScreen(command, data_file)) return *status;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    vemo::Report("needs a terminal");
    return 1;
  }
  // Before the terminal is touched: a second vemo saving into the same file
  // would overwrite the first one's entries. A missing data directory
  // fails the lock too, and is named as what it is.
  vemo::InstanceLock lock(data_file, vemo::InstanceLock::Taking::kLookFirst);
  if (lock.state() != vemo::InstanceLock::State::kHeld) {
    const auto problem = vemo::DataDirectoryProblem(data_file);
    vemo::Report(problem ? *problem : lock.Report());
    return 1;
  }
  return RunOnTerminal(data_file, lock);
}

}  // namespace

// Whatever ends the run early, out of memory included, ends it with a
// report, after the terminal is put back (the terminal is gone with Run's
// scope).
int main(int argc, char** argv) {
  vemo::terminal_signals::SetUpForTheWholeRun();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    vemo::Report("out of memory");
  } catch (const std::exception& error) {
    vemo::Report(error.what());
  } catch (...) {
    vemo::Report("unexpected error");
  }
  return 1;
}
