// Path pieces and the words that name a file in a report.
#pragma once

#include <optional>
#include <string>

namespace vemo {

std::string DirectoryOf(const std::string& path);
std::string BaseOf(const std::string& path);

// "VEMO.DAT in /home/ann/tasks": the file and the absolute directory, for
// reports a user can act on.
std::string Where(const std::string& path);

// The absolute path the kernel gives an open descriptor: where the file or
// directory really is, every link resolved by the kernel itself. Nothing
// when the system cannot say (no /proc, or the file is deleted).
std::optional<std::string> PathOfDescriptor(int fd);

// The name of a user, or the number when the system has no name for it.
std::string UserName(unsigned uid);

}  // namespace vemo
