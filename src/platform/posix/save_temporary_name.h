// The name of a save's temporary file, known to the save that makes it and
// to the instance lock, whose holder removes the ones killed saves left.
// It names the list, so that a start of one list never takes away the
// temporary of a save of another list in the same directory.
#pragma once

#include <climits>
#include <string>
#include <string_view>

namespace vemo {

// A save's temporary file for the file NAME is .NAME.vemo-save- and six
// letters or digits; for a name too long for that, .vemo-save- alone.
inline constexpr std::string_view kSaveTemporaryPrefix = ".vemo-save-";

// One of the six letters or digits a save puts in such a name: ASCII, in
// every locale (a Latin-1 locale's isalnum takes its accented letters too,
// which no save makes).
inline bool IsTemporaryNameLetter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline std::string SaveTemporaryPrefix(const std::string& name) {
  std::string prefix = "." + name + std::string(kSaveTemporaryPrefix);
  if (prefix.size() + 6 > NAME_MAX) return std::string(kSaveTemporaryPrefix);
  return prefix;
}

}  // namespace vemo
