// The keys part of --help, line for line: it is built from the key table,
// and must read the same whatever order the table keeps its rows in.
#include <gtest/gtest.h>

#include <string>

#include "cli/command_line.h"

namespace vemo {
namespace {

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  const std::size_t end = text.find(to, start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return text.substr(start, end - start);
}

TEST(HelpText, KeysSectionNamesEveryKeyInItsOrder) {
  EXPECT_EQ(Between(HelpText(), "Keys:\n", "Environment:\n"),
            "Keys:\n"
            "  Up, Down   move the pointer over the entries\n"
            "  F1         edit the selected entry; Enter stores it\n"
            "  F2         show the help window\n"
            "  F3         print the list with the date and time\n"
            "  F4         clear the selected entry\n"
            "  Esc        save the entries and quit\n"
            "  Ctrl+Z     undo the last change F1 or F4 made (also Alt+Backspace)\n"
            "  Ctrl+Y     redo the change undone last\n"
            "  Mouse      click an entry to select it, a menu item to press its key;\n"
            "             the wheel moves the pointer; Shift+drag selects text\n"
            "\n");
}

}  // namespace
}  // namespace vemo
