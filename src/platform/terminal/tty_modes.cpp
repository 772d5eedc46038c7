#include "platform/terminal/tty_modes.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/system_call.h"

namespace vemo {
namespace {

int FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && n > 0 && n <= 65535 ? static_cast<int>(n) : 0;
}

int FirstOf(int a, int b, int c, int fallback) {
  return a > 0 ? a : b > 0 ? b : c > 0 ? c : fallback;
}

}  // namespace

void MakeRaw(const termios* now) {
  termios modes{};
  if (now != nullptr)
    modes = *now;
  else if (!SystemCall([&] { return tcgetattr(STDIN_FILENO, &modes); }).ok())
    return;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT | PARMRK);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  SystemCall([&] { return tcsetattr(STDIN_FILENO, TCSANOW, &modes); });
}

TerminalSize SizeOfTerminal(int description_lines, int description_columns) {
  winsize size{};
  if (!SystemCall([&] { return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size); }).ok()) size = {};
  return {FirstOf(size.ws_row, FromEnvironment("LINES"), description_lines, 24),
          FirstOf(size.ws_col, FromEnvironment("COLUMNS"), description_columns, 80)};
}

}  // namespace vemo
