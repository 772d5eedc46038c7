// F3: prints the whole list with the date and time, or shows the printer
// error message for 2.5 seconds when the printer is not ready.
//
// The command turns no key trap off: F1, F2 and F4 are served inside it
// (between the page lines, between attempts to send a failed line, and
// during the message's pause), and F3 pressed meanwhile is remembered and
// runs the command once more after it returns.
#pragma once

#include <cstdint>

#include "commands/session.h"

namespace vemo {

void PrintList(Session& session);

// Sets ready to 1 when the printer is ready, else to 0.
void PrinterReady(Session& session, int& ready);

// The ready test on the status word the BIOS printer service returns: the
// status byte in the high half, 0 in the low half, taken as a signed 16-bit
// number and compared with -28000. That lets 0x80 to 0x92 through.
bool StatusWordIsReady(std::uint8_t status);

// The error number of a status returned for a sent byte: 27 out of paper,
// 57 I/O error, 24 time-out, 0 when the byte went through.
int SendErrorNumber(std::uint8_t status);

}  // namespace vemo
