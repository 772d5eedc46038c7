// The command line: argv parsed into what the program is asked to do, and the
// help text built from the same table of options.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo {

enum class CommandAction {
  kRunList,       // no options: the full-screen program
  kShowHelp,      // -h, --help
  kShowVersion,   // -V, --version
  kListEntries,   // --list [--all]: the entries to stdout
  kCheckPrinter,  // --check-printer
  kAddEntry,      // --add TEXT: TEXT into the first empty entry
  kClearEntry,    // --clear N: entry N emptied
};

struct CommandLine {
  CommandAction action = CommandAction::kRunList;
  // The option as typed that chose the action; empty for kRunList.
  std::string action_option;
  // Set when the arguments are wrong; names the argument at fault.
  std::string error;
  // -f FILE, --file FILE: the data file instead of the default.
  std::optional<std::string> file;
  // --all: --list also prints the empty entries.
  bool all = false;
  // --add TEXT: the text as typed, in the locale's character set.
  std::string add_text;
  // --clear N: the entry number, 1 to 13.
  int clear_entry = 0;
};

// The data file: -f FILE, else VEMO_FILE when set and not empty, else
// ./VEMO.DAT.
std::string DataFileOf(const CommandLine& line, const char* vemo_file);

// argv[0] is the program's name and is not looked at.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The text of --help: the usage line, the options from the table, the keys,
// the settings and the files.
std::string HelpText();

// An argument as it appears in a message: every argument text the user typed
// goes through here on its way to stderr.
std::string QuotedArgument(std::string_view argument);

// The message for a usage error, ending in the hint to --help.
std::string UsageErrorMessage(const CommandLine& line);

}  // namespace vemo
