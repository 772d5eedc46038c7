// Runs a check in a forked child that has dropped to the unprivileged user
// "nobody", so permission checks apply even when the tests run as root (as
// they do in CI). The check returns an empty text when it passes, else what
// went wrong.
#pragma once

#include <functional>
#include <string>

namespace vemo {

inline constexpr unsigned kNobody = 65534;

// The check's message when it failed, empty when it passed.
std::string RunAsNobody(const std::function<std::string()>& check);

// Whether the tests can switch users at all (they run as root).
bool CanDropPrivileges();

}  // namespace vemo
