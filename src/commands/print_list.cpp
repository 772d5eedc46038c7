#include "commands/print_list.h"

#include "commands/list_rows.h"
#include "commands/printed_page.h"
#include "platform/core/clock.h"
#include "platform/core/console.h"
#include "platform/core/error_recovery.h"
#include "platform/core/printer_port.h"
#include "platform/keys/key_traps.h"
#include "platform/keys/keyboard.h"
#include "store/task_store.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace vemo {

namespace {
constexpr std::int64_t kMessageMs = 2500;

void ShowPrinterError(Session& session) {
  KeyTraps& traps = session.keys.traps();
  Console& console = session.console;
  session.windows.OpenWindow(12, 30, 5, 20, ColorAttr(7, 4), 2, 1, 0);
  traps.Service();
  console.SetColors(7, 4);
  console.Locate(13, 33);
  console.PrintLine("Printer Error!");
  console.Locate(14, 32);
  console.PrintLine("Please check it,");
  console.Locate(15, 33);
  console.PrintLine("and try again.");
  traps.Service();
  session.keys.Pause(kMessageMs);
  // These colours outlive the command; the main loop sets its own next pass.
  console.SetColors(0, 3);
  traps.Service();
  session.windows.RemoveWindow();
  // F1 or F4 served during the pause may have changed rows it covered.
  RedrawListRows(session);
}

void SendPage(Session& session) {
  PrinterPort& printer = session.print.printer;
  Clock& clock = session.print.clock;
  PrinterLine line([&printer](std::uint8_t byte) {
    if (const int number = SendErrorNumber(printer.SendByte(byte))) throw PlatformError(number);
  });
  const TaskStore& store = session.store;
  const PageSource source{
      [&store](int n) { return store.Entry(n); },
      [&clock] { return clock.DateText(); },
      [&clock] { return clock.TimeText(); },
  };
  for (int n = 1; n <= kPageLines; ++n) {
    // A failed line is sent again from its first character, its pieces
    // built afresh; the line position carries on from where the head is.
    // A printer that never takes it again would hold the program for good:
    // an Escape waiting ends the print here, and the main loop then reads
    // it and saves and quits as always.
    const bool sent = session.recovery.UntilDoneOrGivenUp(
        [&] {
          for (const std::string& piece : PageLinePieces(n, source)) line.Piece(piece);
          line.End();
        },
        [&session] { return session.keys.keyboard().Holds(key::kEscape); });
    if (!sent) return;  // an unfinished page is no page to hand on
    session.keys.traps().Service();
  }
  printer.EndOfPage();
  // A spooler that refused, held or aborted the page's job printed nothing.
  if (!StatusWordIsReady(printer.PageStatus())) ShowPrinterError(session);
}
}  // namespace

bool StatusWordIsReady(std::uint8_t status) {
  const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>(status << 8));
  return word < -28000;
}

int SendErrorNumber(std::uint8_t status) {
  if (status & printer_status::kOutOfPaper) return kOutOfPaper;
  if (status & printer_status::kIoError) return kDeviceIoError;
  if (status & printer_status::kTimeOut) return kDeviceTimeout;
  return 0;
}

void PrinterReady(Session& session, int& ready) {
  ready = StatusWordIsReady(session.print.printer.Status()) ? 1 : 0;
}

void PrintList(Session& session) {
  int ready = 0;
  PrinterReady(session, ready);
  session.keys.traps().Service();
  if (ready == 0) {
    ShowPrinterError(session);
    return;
  }
  SendPage(session);
}

}  // namespace vemo
