// How an entry shows in the list window's text field (store/list_layout.h),
// the same cells that edit mode and clearing use. Entries of up to
// kWholeText characters show whole. A longer one (only a file written by
// other means holds one) shows its first kWholeText characters and the mark
// that more follows, so it never runs over the window's right frame or its
// shadow; the entry itself stays whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/list_layout.h"

namespace vemo::list_field {

// CP437 code 0x10, the right-pointing triangle: it points on along the
// line, and as a control code it is never typed into an entry.
inline constexpr char kMoreFollows = '\x10';

// The entry as the list shows it: at most kWholeText characters and the mark.
std::string Shown(std::string_view entry);

// The entry's end as edit mode shows it: its last kWholeText characters at most.
std::string_view LastPart(std::string_view entry);

}  // namespace vemo::list_field
