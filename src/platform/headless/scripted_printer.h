#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/printer_port.h"

namespace vemo {

// A printer whose status bytes the test sets; what it was sent is kept.
class ScriptedPrinter final : public PrinterPort {
 public:
  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override { ++pages_ended_; }
  std::uint8_t PageStatus() const override { return page_status_; }

  void SetStatus(std::uint8_t status) { status_ = status; }
  // What the page's end reports: a spooler that refused the page's job.
  void SetPageStatus(std::uint8_t status) { page_status_ = status; }
  // The byte at this send count (0-based, counted over all sends) reports
  // this status instead, and is not taken.
  void FailSend(int send_index, std::uint8_t status) { failures_[send_index] = status; }
  // From this send count on, the next `count` bytes report this status and
  // are not taken: a printer out of paper until someone adds some.
  void FailSendsFrom(int send_index, std::uint8_t status, int count) {
    stuck_from_ = send_index;
    stuck_status_ = status;
    stuck_left_ = count;
  }

  const std::string& sent() const { return sent_; }
  int status_queries() const { return status_queries_; }
  int pages_ended() const { return pages_ended_; }

 private:
  std::uint8_t status_ = 0x90;
  std::uint8_t page_status_ = 0x90;
  std::map<int, std::uint8_t> failures_;
  std::string sent_;
  int sends_ = 0;
  int stuck_from_ = 0;
  std::uint8_t stuck_status_ = 0;
  int stuck_left_ = 0;
  int status_queries_ = 0;
  int pages_ended_ = 0;
};

}  // namespace vemo
