// Where F3 prints, chosen by the VEMO_PRINTER environment variable:
//   file:PATH    append the page to PATH
//   device:PATH  a printer character device (/dev/lp0, /dev/usb/lp0)
//   cups         the CUPS default destination
//   cups:QUEUE   the CUPS queue QUEUE, sent what the queue can print
//   cups-raw:QUEUE  the CUPS queue QUEUE, always sent the page's own bytes:
//                for a queue that leads to a code page 437 line printer
//   none         no printer: never ready
// Unset: the CUPS default destination when there is one, else /dev/lp0 when
// it exists, else none. Any other value is none. The value only ever names
// a file or a queue; nothing is run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/printer_port.h"

namespace vemo {

struct PrinterSetting {
  enum class Kind { kAuto, kNone, kFile, kDevice, kCups, kCupsRaw };
  Kind kind = Kind::kNone;
  std::string argument;  // the path or the queue; empty for the default queue

  bool operator==(const PrinterSetting&) const = default;
};

// nullptr for an unset variable.
PrinterSetting ParsePrinterSetting(const char* value);

std::unique_ptr<PrinterPort> MakePrinter(const PrinterSetting& setting);
std::unique_ptr<PrinterPort> MakePrinterFromEnvironment();

// A backend with the words for what it is and why it is the one.
struct PrinterChoice {
  std::unique_ptr<PrinterPort> printer;
  std::string what;  // "the file /tmp/page.txt", "no printer"
  std::string why;   // "VEMO_PRINTER=file:/tmp/page.txt", "VEMO_PRINTER is unset, ..."
};

// The backend F3 uses for this value of VEMO_PRINTER (nullptr: unset), with
// the unset variable's choice made now.
PrinterChoice ChoosePrinter(const char* value);

}  // namespace vemo
