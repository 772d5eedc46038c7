#include "shell/save_failure.h"

#include <algorithm>

#include "commands/list_rows.h"
#include "commands/session.h"
#include "platform/core/errors.h"
#include "platform/core/platform.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace vemo {

namespace {
// Inside the 80 columns with the frame, a blank each side and the shadow.
constexpr std::size_t kMaxLine = 74;

// A long directory name keeps its end, where the telling part is.
std::string Fit(std::string text) {
  if (text.size() <= kMaxLine) return text;
  return "..." + text.substr(text.size() - (kMaxLine - 3));
}
}  // namespace

std::vector<std::string> SaveFailureLines(const PlatformError& error) {
  std::vector<std::string> lines{"The tasks could not be saved: error " +
                                 std::to_string(error.number()) + ", " + ErrorText(error.number()) +
                                 "."};
  if (!error.detail().empty()) lines.push_back(Fit(error.detail()));
  lines.push_back("They are kept. Press Esc to try again.");
  return lines;
}

namespace {
// "entry 5", "entries 5 and 7", "entries 4, 5 and 7".
std::string EntriesNamed(const std::vector<int>& rows) {
  std::string text = rows.size() == 1 ? "entry " : "entries ";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += i + 1 == rows.size() ? " and " : ", ";
    text += std::to_string(rows[i]);
  }
  return text;
}
}  // namespace

std::vector<std::string> MergeNoteLines(const std::vector<int>& rows, const std::string& kept_in,
                                        std::size_t kept) {
  std::vector<std::string> lines{"Another program changed the list too. Both sides are kept:"};
  if (!rows.empty())
    lines.push_back("its text for an entry you changed is now " + EntriesNamed(rows) + ".");
  if (kept > 0) {
    lines.push_back("The list is full: " + std::to_string(kept) +
                    (kept == 1 ? " task of its went" : " tasks of its went") + " to the file");
    lines.push_back(Fit(kept_in + "."));
  }
  return lines;
}

namespace {
// Red, centred, the size of its lines; up for the pause, serving the traps.
void ShowRedWindow(Session& session, const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int width = static_cast<int>(longest) + 4;
  const int height = static_cast<int>(lines.size()) + 2;
  const int row = (25 - height) / 2 + 1;
  const int col = (80 - width) / 2 + 1;
  session.windows.OpenWindow(row, col, height, width, ColorAttr(7, 4), 2, 1, 0);
  for (std::size_t i = 0; i < lines.size(); ++i)
    WPrint(session.windows, static_cast<int>(i) + 1, lines[i]);
  session.keys.Pause(kSaveFailurePauseMs);
  session.windows.RemoveWindow();
  RedrawListRows(session);  // F1 or F4 may have run during the pause
}
}  // namespace

void ShowSaveFailure(Session& session, const PlatformError& error) {
  ShowRedWindow(session, SaveFailureLines(error));
}

void ShowMergeNote(Session& session, const std::vector<std::string>& lines) {
  ShowRedWindow(session, lines);
}

}  // namespace vemo
