// The first printer, as the PC BIOS printer service saw it: a status byte
// (bit 7 not busy, bit 6 acknowledge, bit 5 out of paper, bit 4 selected,
// bit 3 I/O error, bit 0 time-out) and byte output that reports the status
// again.
#pragma once

#include <cstdint>
#include <string>

namespace vemo {

namespace printer_status {
inline constexpr std::uint8_t kNotBusy = 0x80;
inline constexpr std::uint8_t kAcknowledge = 0x40;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kTimeOut = 0x01;
inline constexpr std::uint8_t kReady = kNotBusy | kSelected;  // 0x90
}  // namespace printer_status

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // The status byte of printer 0.
  virtual std::uint8_t Status() = 0;
  // Sends one byte and returns the status after it.
  virtual std::uint8_t SendByte(std::uint8_t byte) = 0;
  // The page is complete: a spooler may close its job now.
  virtual void EndOfPage() {}
  // After EndOfPage(): the ready status when the page is on its way, or a
  // fault byte when it is not (a spooler refused, held or aborted its job).
  // A backend that hands each byte straight to the printer has said all it
  // knows in each byte's status.
  virtual std::uint8_t PageStatus() const { return printer_status::kReady; }
  // Why the last Status() gave its byte, in words for a person ("queue
  // office is paused", "cannot open file:/x: Permission denied"): the byte
  // alone cannot say it. Empty before the first Status().
  virtual std::string StatusReason() const { return {}; }
  // After Status(): in what form the page would go, for a backend that
  // chooses one ("text/plain in UTF-8, which queue office accepts"); empty
  // when the bytes go as they are.
  virtual std::string PageFormat() const { return {}; }
  // After Status(): what became of the last page this program sent there,
  // where the printer keeps a record of it; empty when it keeps none.
  virtual std::string LastPageFate() { return {}; }
};

// No printer at all: never ready.
class NoPrinter final : public PrinterPort {
 public:
  std::uint8_t Status() override { return printer_status::kTimeOut; }
  std::uint8_t SendByte(std::uint8_t) override { return printer_status::kTimeOut; }
  std::string StatusReason() const override { return "no printer is set up"; }
};

}  // namespace vemo
