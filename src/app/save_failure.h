// The message shown when the entries cannot be saved at Escape: a red
// window like the printer's error window that names the file and the
// reason, for two and a half seconds. The program then goes on with every
// entry still in memory, and Escape tries the save again; repeating the
// write for ever would leave the user unable to quit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vemo {

struct Session;
class PlatformError;

inline constexpr int kSaveFailurePauseMs = 2500;

// The window's lines, each at most 74 characters.
std::vector<std::string> SaveFailureLines(const PlatformError& error);

void ShowSaveFailure(Session& session, const PlatformError& error);

// The window shown when merging another program's change put some of its
// texts elsewhere than their rows: into other entries (rows, 1 to 13), or,
// with no row free, into the file kept_in beside the list (kept texts).
// The same red window and pause; nothing is lost either way.
std::vector<std::string> MergeNoteLines(const std::vector<int>& rows, const std::string& kept_in,
                                        std::size_t kept);
void ShowMergeNote(Session& session, const std::vector<std::string>& lines);

}  // namespace vemo
