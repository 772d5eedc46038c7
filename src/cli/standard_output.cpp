#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/report_text.h"

namespace vemo {

bool WriteStandardOutputAndClose(std::string_view text) {
  StandardOutput out;
  out.Write(text);
  return out.Close();
}

void StandardOutput::Write(std::string_view piece) {
  if (error_ != 0) return;
  errno = 0;
  if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
    error_ = errno != 0 ? errno : EIO;
}

bool StandardOutput::Close() {
  // The first failure's errno is the one to report: fclose after a failed
  // flush may overwrite it.
  int error = error_;
  errno = 0;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  if (std::ferror(stdout) && error == 0) error = errno != 0 ? errno : EIO;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (error == 0) return true;
  Report({"write error: ", std::strerror(error)});
  return false;
}

}  // namespace vemo
