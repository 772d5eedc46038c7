/* The floor for the large-file figures: the least a program can do to load
 * the list file and to save it the way Vemo does, timed from inside.
 *
 *   file_floor read FILE   open, fstat, one buffer of the file's size, read
 *                          into it to the end, close
 *   file_floor save FILE   with FILE's bytes already in memory (not timed):
 *                          a new file beside it, written, fsync'd, closed,
 *                          renamed over FILE, and the directory fsync'd
 *                          (what makes the rename itself durable). The old
 *                          file stays open meanwhile, as Vemo keeps it open
 *                          to the save's end (and closes it on a thread of
 *                          its own), so that neither frees the old file's
 *                          cached pages in the part timed
 *
 * Prints the milliseconds the timed part took.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void Fail(const char* what) {
  perror(what);
  exit(1);
}

/* The whole file in a buffer of its size; its size in *size. */
static char* ReadAll(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path);
  struct stat st;
  if (fstat(fd, &st) != 0) Fail("fstat");
  char* bytes = malloc((size_t)st.st_size + 1);
  if (bytes == NULL) Fail("malloc");
  size_t got = 0;
  for (;;) {
    const ssize_t n = read(fd, bytes + got, (size_t)st.st_size + 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("read");
    if (n == 0) break;
    got += (size_t)n;
  }
  close(fd);
  *size = got;
  return bytes;
}

static void Save(const char* path, const char* bytes, size_t size) {
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor-save", path);
  const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail(temp);
  for (size_t put = 0; put < size;) {
    const ssize_t n = write(fd, bytes + put, size - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write");
    put += (size_t)n;
  }
  if (fsync(fd) != 0) Fail("fsync");
  if (close(fd) != 0) Fail("close");
  if (rename(temp, path) != 0) Fail("rename");
  char copy[4096];
  snprintf(copy, sizeof copy, "%s", path);
  const int dir = open(dirname(copy), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) Fail("directory");
  close(dir);
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "read") != 0 && strcmp(argv[1], "save") != 0)) {
    fprintf(stderr, "usage: file_floor read|save FILE\n");
    return 2;
  }
  size_t size = 0;
  if (strcmp(argv[1], "read") == 0) {
    const double start = Now();
    char* bytes = ReadAll(argv[2], &size);
    const double took = Now() - start;
    free(bytes);
    printf("%.3f\n", took);
    return 0;
  }
  char* bytes = ReadAll(argv[2], &size);
  const int old = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (old < 0) Fail(argv[2]);
  const double start = Now();
  Save(argv[2], bytes, size);
  printf("%.3f\n", Now() - start);
  close(old);
  free(bytes);
  return 0;
}
