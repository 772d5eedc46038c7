/*
 * Forwards each call to the Platform given at construction, so the header gets by with a forward
 * declaration of it.
 */
#include "commands/session.h"

#include "platform/core/platform.h"

namespace vemo {

Keyboard& SessionKeys::keyboard() { return platform_.keyboard(); }

KeyTraps& SessionKeys::traps() { return platform_.traps(); }

void SessionKeys::WaitForInput(int timeout_ms) { platform_.WaitForInput(timeout_ms); }

void SessionKeys::Pause(std::int64_t milliseconds) { platform_.Pause(milliseconds); }

}  // namespace vemo
