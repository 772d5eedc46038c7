#include "cli/check_printer.h"

#include <cstdio>

#include "commands/print_list.h"
#include "platform/posix/report_text.h"

namespace vemo {

namespace {
// Paths and queue names come from VEMO_PRINTER, reasons from the system:
// they are escaped as every report is, so no byte of them acts on the
// terminal.
std::string Visible(std::string_view text) { return EscapeForTerminal(text); }
}  // namespace

std::string StatusByteMeaning(std::uint8_t status) {
  using namespace printer_status;
  // The ready test comes first: it lets through 0x80 to 0x92, some of which
  // have bits that would otherwise read as faults.
  if (StatusWordIsReady(status)) return "ready";
  if (status & kTimeOut) return "no answer";
  if (status & kOutOfPaper) return "paper out";
  if (status & kIoError) return (status & kSelected) ? "printer error" : "not selected";
  if (!(status & kNotBusy)) return "busy";
  return "not ready";
}

PrinterCheck CheckPrinter(PrinterPort& printer, std::string_view what, std::string_view why) {
  const std::uint8_t status = printer.Status();
  PrinterCheck check;
  check.ready = StatusWordIsReady(status);
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(status));
  std::string meaning = StatusByteMeaning(status);
  if (const std::string reason = printer.StatusReason(); !reason.empty()) meaning += ": " + reason;
  check.report = "printer: " + Visible(what) + "\n";
  check.report += "chosen:  " + Visible(why) + "\n";
  check.report += "status:  " + std::string(byte) + ", " + Visible(meaning) + "\n";
  if (const std::string format = printer.PageFormat(); !format.empty())
    check.report += "format:  " + Visible(format) + "\n";
  if (const std::string fate = printer.LastPageFate(); !fate.empty())
    check.report += "last:    " + Visible(fate) + "\n";
  check.report += check.ready
                      ? "F3:      ready: prints the page\n"
                      : "F3:      not ready: shows the printer error window, prints nothing\n";
  return check;
}

}  // namespace vemo
