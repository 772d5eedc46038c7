/* The floor: the least a program can do for what Vemo does on its main
 * screen, to measure Vemo against. It puts the tty in the same raw mode,
 * shows the same screen (Vemo's own full repaint, read from a file the
 * harness captured) in one write, then waits in a blocking read; a Down key
 * moves the same pointer with the same bytes Vemo sends (the old cell
 * cleared, the new one drawn, the cursor parked in the top-left cell), a
 * resize sends the whole screen again, and Escape leaves.
 *
 * Usage: floor SCREEN_FILE  (the pointer on rows 8 to 20, column 8)
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

enum { kFirstRow = 8, kLastRow = 20, kColumn = 8 };

static volatile sig_atomic_t resized;

static void OnResize(int sig) {
  (void)sig;
  resized = 1;
}

static void Put(const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= (size_t)n;
  }
}

static char screen[1 << 16];
static char first[sizeof screen + 64];

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t size = read(fd, screen, sizeof screen);
  close(fd);
  if (size <= 0) return 1;

  struct termios saved, raw;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  raw = saved;
  raw.c_iflag &= ~(tcflag_t)(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT | PARMRK);
  raw.c_oflag &= ~(tcflag_t)ONLCR;
  raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnResize; /* no SA_RESTART: the read returns EINTR */
  sigaction(SIGWINCH, &action, NULL);

  /* The alternate screen, the cursor hidden and the screen: one write. */
  const char enter[] = "\x1b[?1049h\x1b[?25l";
  memcpy(first, enter, sizeof enter - 1);
  memcpy(first + sizeof enter - 1, screen, (size_t)size);
  Put(first, sizeof enter - 1 + (size_t)size);

  int row = kFirstRow;
  for (;;) {
    char key[64];
    const ssize_t got = read(STDIN_FILENO, key, sizeof key);
    if (got < 0 && errno == EINTR) {
      if (resized) {
        resized = 0;
        Put(screen, (size_t)size);
      }
      continue;
    }
    if (got <= 0 || (got == 1 && key[0] == 0x1b)) break;
    if (got == 3 && memcmp(key, "\x1b[B", 3) == 0) {
      const int next = row == kLastRow ? kFirstRow : row + 1;
      char move[64];
      const int length = next > row
                             ? snprintf(move, sizeof move, "\x1b[%d;%dH  \x1b[%d;%dH->\x1b[H", row,
                                        kColumn, next, kColumn)
                             : snprintf(move, sizeof move, "\x1b[%d;%dH->\x1b[%d;%dH  \x1b[H", next,
                                        kColumn, row, kColumn);
      Put(move, (size_t)length);
      row = next;
    }
  }
  const char leave[] = "\x1b[0m\x1b[?25h\x1b[H\x1b[?1049l";
  Put(leave, sizeof leave - 1);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
