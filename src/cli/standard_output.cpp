#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/report_text.h"

namespace vemo {

bool WriteStandardOutputAndClose(std::string_view text) {
  // The first failure's errno is the one to report: fclose after a failed
  // flush may overwrite it.
  int error = 0;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) error = errno;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  if (std::ferror(stdout) && error == 0) error = errno != 0 ? errno : EIO;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (error == 0) return true;
  Report({"write error: ", std::strerror(error)});
  return false;
}

}  // namespace vemo
