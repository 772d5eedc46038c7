#include "platform/posix/report_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace vemo {
namespace {

TEST(ReportText, BytesThatCouldActOnATerminalAreShownEscaped) {
  struct Case {
    std::string_view raw;
    std::string_view shown;
  };
  const Case cases[] = {
      {"plain text, 100% ASCII ~", "plain text, 100% ASCII ~"},
      {"\x1b]0;PWNED\x07", "\\x1b]0;PWNED\\x07"},      // retitles the window
      {"\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07"},  // writes the clipboard
      {"\x1b[2J", "\\x1b[2J"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"tab\tline\nreturn\r", "tab\\x09line\\x0areturn\\x0d"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},  // C1 CSI encoded in UTF-8
      {"\x9b"
       "31m",
       "\\x9b31m"},                // C1 CSI as a raw byte
      {"\xc2\x85", "\\xc2\\x85"},  // NEL
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x8b", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x8b"},
      {"\xc2\xa0", "\xc2\xa0"},                      // the first printable character past C1
      {"\xc3", "\\xc3"},                             // cut short at the end
      {"\xc3(", "\\xc3("},                           // lead without its continuation
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong in three bytes
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EscapeForTerminal(c.raw), c.shown) << testing::PrintToString(c.raw);
}

// Report writes to file descriptor 2 itself; the test points that at a pipe.
std::string ReportedBytes(std::initializer_list<std::string_view> pieces) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const int saved = dup(STDERR_FILENO);
  dup2(fds[1], STDERR_FILENO);
  Report(pieces);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(fds[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  return bytes;
}

TEST(ReportText, AReportIsOneLineWithEveryPieceEscaped) {
  EXPECT_EQ(ReportedBytes({"VEMO.DAT in ", "/tmp/\x1b]0;x\x07", " is in use"}),
            "vemo: VEMO.DAT in /tmp/\\x1b]0;x\\x07 is in use\n");
  // Longer than the writer's buffer: nothing is lost at the seams.
  const std::string name(3000, 'n');
  EXPECT_EQ(ReportedBytes({name, "\n"}), "vemo: " + name + "\\x0a\n");
}

}  // namespace
}  // namespace vemo
