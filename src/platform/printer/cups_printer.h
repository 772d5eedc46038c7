// A CUPS queue, or the CUPS default destination. The status is the queue's
// state turned into the BIOS layout; the page goes to the queue as one raw
// job (never converted, so a real queue gets the bytes a line printer
// would), written line by line as each line end arrives.
#pragma once

#include <string>

#include "platform/core/printer_port.h"

namespace vemo {

struct CupsLibrary;

class CupsPrinter final : public PrinterPort {
 public:
  using Loader = const CupsLibrary* (*)();

  // An empty queue name means the default destination at each status check.
  explicit CupsPrinter(std::string queue, Loader load = nullptr);
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override;
  std::string StatusReason() const override { return reason_; }

  // The queue of the CUPS default destination; empty when libcups does not
  // load or names none.
  static std::string DefaultDestination(Loader load = nullptr);

 private:
  std::uint8_t QueryQueue();
  std::uint8_t StartJob();
  std::uint8_t WriteLine();
  void CancelJob();

  std::string queue_;
  Loader load_;
  const CupsLibrary* cups_ = nullptr;
  std::string destination_;  // the queue this page goes to
  int job_ = 0;
  std::string page_;  // what the current job has taken so far
  std::string line_;  // bytes of the line not yet written
  std::string reason_;
};

}  // namespace vemo
