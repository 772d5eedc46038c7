/*
 * Turns argv into a CommandLine and builds the help text, both from the one table kOptions.
 * ParseCommandLine takes the arguments in order, looks each up in the table and hands the match to
 * Apply, which records the chosen action and lets the row's store function fill in the value. The
 * first mistake sets line.error and ends the parse, so a caller must look at error before using
 * the other fields. HelpText lays out the same rows and adds the keys from the key table, while
 * DataFileOf settles which data file applies.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <optional>
#include <span>

#include "commands/key_table.h"
#include "platform/posix/report_text.h"

namespace vemo {
namespace {

// "1" to "13" as the number, anything else as 0.
int EntryNumberOf(std::string_view text) {
  // Two characters at most, so n cannot overflow. "13" gives 1, then 1 * 10 + 3 = 13; "03" passes
  // as 3, while "14", "+3" and "003" give 0.
  if (text.empty() || text.size() > 2) return 0;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 13 ? n : 0;
}

// One row per option: a new option is one more row here.
struct OptionSpec {
  char short_name;              // '\0': no short form
  std::string_view long_name;   // without the leading "--"
  // Steers the parser too: with a name here the option takes the rest of its own argument or the
  // whole next one; without, an attached value is an error.
  std::string_view value_name;  // empty: the option takes no value
  // Empty for options that only adjust a run, such as --file and --all; they skip the clash test
  // in Apply and combine with any action there.
  std::optional<CommandAction> action;
  // Stores the value of an option that takes one; nullptr otherwise.
  void (*store)(CommandLine& line, std::string_view value);
  std::string_view help;
};

// Row order is the order of the lines in --help; parsing does not depend on it, as names are
// matched whole.
constexpr OptionSpec kOptions[] = {
    {'h', "help", "", CommandAction::kShowHelp, nullptr, "print this help and exit"},
    {'V', "version", "", CommandAction::kShowVersion, nullptr,
     "print the name and version and exit"},
    {'f', "file", "FILE", std::nullopt,
     [](CommandLine& line, std::string_view value) {
       if (value.empty()) line.error = "option '--file' needs a file name, not an empty text";
       line.file = std::string(value);
     },
     "keep the entries in FILE instead of ./VEMO.DAT"},
    {'\0', "list", "", CommandAction::kListEntries, nullptr,
     "print the entries as 'N: text' and exit"},
    {'\0', "all", "", std::nullopt, [](CommandLine& line, std::string_view) { line.all = true; },
     "with --list, print the empty entries too"},
    {'\0', "add", "TEXT", CommandAction::kAddEntry,
     [](CommandLine& line, std::string_view value) { line.add_text = std::string(value); },
     "put TEXT in the first empty entry and exit"},
    {'\0', "clear", "N", CommandAction::kClearEntry,
     [](CommandLine& line, std::string_view value) {
       line.clear_entry = EntryNumberOf(value);
       // 0 is free to mean "no valid number" because entries count from 1. Setting error is how a
       // store function refuses a value: the parse loop stops on it.
       if (line.clear_entry == 0)
         line.error =
             "option '--clear' needs an entry number from 1 to 13, not " + QuotedArgument(value);
     },
     "empty entry N (numbered as --list shows it) and exit"},
    {'\0', "check-printer", "", CommandAction::kCheckPrinter, nullptr,
     "say whether F3 finds the printer ready, and why"},
};

// Kept in step with docs/vemo.1; tests/docs checks that every key and every
// printer form has its line. The keys come from the key table.
constexpr std::string_view kHelpAfterKeys =
    "\n"
    "Environment:\n"
    "  VEMO_PRINTER=cups         print to the CUPS default destination\n"
    "  VEMO_PRINTER=cups:QUEUE   print to the CUPS queue QUEUE\n"
    "  VEMO_PRINTER=cups-raw:QUEUE  send QUEUE the page's code page 437 bytes\n"
    "  VEMO_PRINTER=device:PATH  write to a printer device such as /dev/lp0\n"
    "  VEMO_PRINTER=file:PATH    append the printed page to the file PATH\n"
    "  VEMO_PRINTER=none         never print\n"
    "  VEMO_PRINTER unset/empty  the CUPS default, else /dev/lp0, else none\n"
    "  ESCDELAY=MS               wait after Escape for a key sequence (25)\n"
    "  NO_COLOR=1                draw without colours\n"
    "  COLORTERM=truecolor       draw in the exact VGA colours\n"
    "  VEMO_FILE=FILE            keep the entries in FILE (-f overrides it)\n"
    "  VEMO_MOUSE=0              leave the mouse to the terminal\n"
    "\n"
    "Files:\n"
    "  ./VEMO.DAT  the thirteen entries, in the current directory\n"
    "              unless -f FILE or VEMO_FILE names another file\n"
    "  ./VEMO.DAT.vemo-kept  texts of another program's change that found\n"
    "              no free entry when vemo merged it with its own edits\n"
    "\n"
    "A running vemo shows at once what other programs write to the file\n"
    "(vemo --add, an editor, a sync tool) and merges it with its unsaved edits.\n"
    "\n"
    "Examples:\n"
    "  vemo --add 'call the garage'     a task from a script or a key binding\n"
    "  vemo --clear 3                   the third task done, as F4 does\n"
    "  crontab: 0 8 * * 1 vemo -f \"$HOME/VEMO.DAT\" --add 'weekly report'\n"
    "  status bar: vemo --list | head -n 1\n"
    "\n"
    "The data file format and the exit statuses: man vemo\n";

// "  F1         edit ...": a key's help line, its further lines under the
// first one's text.
std::string KeysHelp() {
  constexpr std::size_t kKeyColumn = 11;
  std::string text = "\nKeys:\n";
  for (const KeyRow& row : kKeyTable) {
    if (row.help.keys.empty()) continue;
    std::string column(row.help.keys);
    // Pads the key names to 11 characters so that the texts line up; a longer name would be cut
    // here.
    column.resize(kKeyColumn, ' ');
    std::string_view rest = row.help.text;
    for (;;) {
      const std::size_t end = rest.find('\n');
      text += "  " + column + std::string(rest.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
      // Further lines of the same key get 11 blanks in place of its name.
      column.assign(kKeyColumn, ' ');
    }
  }
  return text;
}

const OptionSpec* FindLong(std::string_view name) {
  // Only the full name matches: "--vers" is unknown, not short for "--version". The pointer
  // returned is into the static table and stays valid.
  for (const OptionSpec& option : kOptions)
    if (option.long_name == name) return &option;
  return nullptr;
}

const OptionSpec* FindShort(char name) {
  for (const OptionSpec& option : kOptions)
    if (option.short_name != '\0' && option.short_name == name) return &option;
  return nullptr;
}

// "-h, --help" or "    --name VALUE": the left column of the help.
std::string OptionColumn(const OptionSpec& option) {
  // Three blanks stand in for "-f," so that the long names start in the same column.
  std::string column = option.short_name != '\0' ? std::string{'-', option.short_name, ','} : "   ";
  column += " --";
  column += option.long_name;
  if (!option.value_name.empty()) {
    column += ' ';
    column += option.value_name;
  }
  return column;
}

// Applies one recognised option. `typed` is the option as the user wrote it,
// for the messages; `value` is its value when it takes one.
void Apply(CommandLine& line, const OptionSpec& option, std::string_view typed,
           std::string_view value) {
  if (option.action) {
    // Two different actions clash, as in "--list --add x", but repeating one is allowed: "--add a
    // --add b" ends with b, the later value replacing the earlier.
    if (!line.action_option.empty() && line.action != *option.action) {
      line.error =
          QuotedArgument(typed) + " cannot be used with " + QuotedArgument(line.action_option);
      return;
    }
    line.action = *option.action;
    line.action_option = std::string(typed);
  }
  // Runs for --all as well, which takes no value and gets an empty one; its store function just
  // sets the flag.
  if (option.store != nullptr) option.store(line, value);
}

}  // namespace

// Escaped: an argument may hold bytes a terminal would act on.
std::string QuotedArgument(std::string_view argument) {
  // Built piece by piece: "'" + std::string(...) trips a false -Wrestrict in GCC 12.
  std::string quoted = "'";
  quoted += EscapeForTerminal(argument);
  quoted += '\'';
  return quoted;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // With argc 0 there is no program name to skip, so both the offset and the length become 0 and
  // the loop has nothing to read.
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               static_cast<size_t>(std::max(argc - 1, 0)));
  for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string_view argument = arguments[i];
    const OptionSpec* option = nullptr;
    std::string_view typed = argument;
    std::optional<std::string_view> attached;  // "--name=VALUE" or "-fVALUE"
    if (argument.starts_with("--") && argument.size() > 2) {
      // The first '=' ends the name, so "--add=a=b" stores "a=b", and "--file=" attaches an empty
      // value, which is not the same as none.
      const size_t equals = argument.find('=');
      typed = argument.substr(0, equals);
      if (equals != std::string_view::npos) attached = argument.substr(equals + 1);
      option = FindLong(typed.substr(2));
    } else if (argument.size() >= 2 && argument[0] == '-' && argument[1] != '-') {
      option = FindShort(argument[1]);
      // Messages then quote "-f" alone, without the value attached to it. A '=' is not special in
      // this form: "-f=x" names the file "=x".
      typed = argument.substr(0, 2);
      if (argument.size() > 2) {
        // "-hV" is not read as two options: the program has too few to need it.
        if (option == nullptr || option->value_name.empty())
          option = nullptr;
        else
          attached = argument.substr(2);
      }
    } else {
      // A lone "-" or "--" ends up here too; neither has a special meaning.
      line.error = "unexpected argument " + QuotedArgument(argument);
      break;
    }
    if (option == nullptr) {
      line.error = "unknown option " + QuotedArgument(argument);
      break;
    }
    if (option->value_name.empty()) {
      if (attached) {
        line.error = "option " + QuotedArgument(typed) + " takes no value";
        break;
      }
      Apply(line, *option, typed, {});
    } else if (attached) {
      Apply(line, *option, typed, *attached);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "--add --list" adds the text
      // "--list". The increment keeps the loop from reading it again as an option.
      Apply(line, *option, typed, arguments[++i]);
    } else {
      line.error = "option " + QuotedArgument(typed) + " needs a value (" +
                   std::string(option->value_name) + ")";
    }
  }
  // Tested after the loop so that "--all --list" is as good as "--list --all".
  if (line.error.empty() && line.all && line.action != CommandAction::kListEntries)
    line.error = QuotedArgument("--all") + " is for use with " + QuotedArgument("--list");
  return line;
}

std::string DataFileOf(const CommandLine& line, const char* vemo_file) {
  if (line.file) return *line.file;
  // An empty VEMO_FILE counts as unset.
  if (vemo_file != nullptr && *vemo_file != '\0') return vemo_file;
  return "VEMO.DAT";
}

std::string HelpText() {
  std::string text = "Usage: vemo [OPTION]...\n";
  text += "A full-screen list of thirteen one-line tasks.\n\nOptions:\n";
  size_t width = 0;
  // The widest column has to be known before the first line is written. It is "--check-printer"
  // with its indent, 19 characters, so the descriptions start 21 after the margin.
  for (const OptionSpec& option : kOptions) width = std::max(width, OptionColumn(option).size());
  for (const OptionSpec& option : kOptions) {
    std::string column = OptionColumn(option);
    column.resize(width + 2, ' ');
    text += "  " + column + std::string(option.help) + "\n";
  }
  text += KeysHelp();
  text += kHelpAfterKeys;
  return text;
}

std::string UsageErrorMessage(const CommandLine& line) {
  return "vemo: " + line.error + "\nTry 'vemo --help'.\n";
}

}  // namespace vemo
