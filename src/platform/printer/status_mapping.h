// How the printers of a modern system answer in the PC BIOS status layout
// (see platform/core/printer_port.h). Pure functions, shared by the backends and
// their tests.
//
// Every byte for a fault keeps bit 7 clear: the program's ready test lets
// 0x80 to 0x92 through, so a fault byte with bit 7 set could pass it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo {

// The parallel port's status register as the lp driver's LPGETSTATUS gives
// it. The hardware already inverts BUSY (bit 7); /ACK (bit 6) and /ERROR
// (bit 3) are active low and are flipped; bits 2 to 0 are unused.
std::uint8_t ParallelStatusToBios(int reg);

// The usblp driver's answer, the USB printer class port status: only paper
// empty (bit 5), select (bit 4) and not error (bit 3) mean anything, bits 7
// and 6 read 0, so the printer always counts as not busy and acknowledged.
std::uint8_t UsbStatusToBios(int reg);

// The status for an open() of a printer file or device that failed.
std::uint8_t OpenErrnoToStatus(int err);

// The status for a write() to a printer file or device that failed: a full
// disk or file-size limit is out of paper (the lp driver says ENOSPC for
// paper out), a device that would block is a time-out, the rest I/O errors.
std::uint8_t WriteErrnoToStatus(int err);

// A CUPS queue as Get-Printer-Attributes describes it.
struct CupsQueueState {
  bool answered = false;  // false: the scheduler is down or the queue is missing
  int printer_state = 3;  // 3 idle, 4 processing, 5 stopped
  bool accepting = true;
  std::vector<std::string> reasons;  // printer-state-reasons keywords
};

// The first matching rule wins: no answer 0x01; media empty or needed 0x30;
// stopped, paused, off line, holding new jobs or not accepting 0x08; any other error reason
// 0x18; otherwise 0x90, since a spooler takes the next page while printing.
std::uint8_t CupsStateToBios(const CupsQueueState& queue);

// The state of an answering queue in words, then its reasons if it gives
// any: "queue office is paused", "queue office is idle (media-empty-error)".
std::string DescribeCupsState(const std::string& queue_name, const CupsQueueState& queue);

}  // namespace vemo
