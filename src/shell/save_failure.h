// The message shown when the entries cannot be saved at Escape: a red
// window like the printer's error window that names the file and the
// reason, for two and a half seconds. The program then goes on with every
// entry still in memory, and Escape tries the save again; repeating the
// write for ever would leave the user unable to quit.
#pragma once

#include <string>
#include <vector>

namespace vemo {

struct Session;
class PlatformError;

inline constexpr int kSaveFailurePauseMs = 2500;

// The window's lines, each at most 74 characters.
std::vector<std::string> SaveFailureLines(const PlatformError& error);

void ShowSaveFailure(Session& session, const PlatformError& error);

// The window shown instead of a save when another program has changed the
// data file since it was loaded: the same red window and pause. Escape
// again saves over the other program's change.
std::vector<std::string> OutsideChangeLines(const std::string& file_name);
void ShowOutsideChange(Session& session, const std::string& file_name);

}  // namespace vemo
