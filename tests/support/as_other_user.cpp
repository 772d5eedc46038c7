/*
 * Forks a child that changes its user and group, runs the check there and sends its message back
 * through a pipe.
 */
#include "support/as_other_user.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vemo {

bool CanDropPrivileges() { return ::geteuid() == 0; }

std::string RunAsNobody(const std::function<std::string()>& check) {
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(out[0]);
    std::string message;
    // The group goes first: once the root user is given up, changing it would be refused.
    if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
      message = "could not become nobody";
    else
      message = check();
    if (!message.empty() && ::write(out[1], message.data(), message.size()) < 0) _exit(3);
    _exit(message.empty() ? 0 : 1);
  }
  ::close(out[1]);
  std::string message;
  char chunk[256];
  // Reading ends when no write end is open, hence the parent's close before it.
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
    message.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that crashed sends no message; its status tells that from a pass.
  if (message.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    message = "the child ended abnormally";
  return message;
}

}  // namespace vemo
