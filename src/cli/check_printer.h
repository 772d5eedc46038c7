// vemo --check-printer: what F3's ready test sees, in words, without a
// terminal and without sending the printer a byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/printer_port.h"

namespace vemo {

struct PrinterCheck {
  std::string report;  // the lines to print
  bool ready = false;  // what F3's ready test decides
};

// Asks `printer` for its status once, as F3 does. `what` and `why` name the
// backend and the reason it was chosen.
PrinterCheck CheckPrinter(PrinterPort& printer, std::string_view what, std::string_view why);

// The status byte in a few words: "ready", "no answer", "paper out",
// "not selected", "printer error", "busy".
std::string StatusByteMeaning(std::uint8_t status);

}  // namespace vemo
