/*
 * Both functions cut at the same limit, so 58 characters pass unchanged and 59 are cut; LastPart
 * returns a view into the caller's bytes.
 */
#include "store/list_field.h"

namespace vemo::list_field {

using list_layout::kWholeText;

std::string Shown(std::string_view entry) {
  if (entry.size() <= kWholeText) return std::string(entry);
  std::string shown(entry.substr(0, kWholeText));
  shown += kMoreFollows;
  return shown;
}

std::string_view LastPart(std::string_view entry) {
  if (entry.size() <= kWholeText) return entry;
  return entry.substr(entry.size() - kWholeText);
}

}  // namespace vemo::list_field
