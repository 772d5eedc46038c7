// F1: edit mode. The selected entry's field turns light grey on blue with a
// "_" mark after the text; typed characters go at the end, Backspace takes
// the last one away, Enter stores the text. There is no cancel.
#pragma once

#include "commands/session.h"

namespace vemo {

void EditEntry(Session& session);

}  // namespace vemo
