// A CUPS queue, or the CUPS default destination. The status is the queue's
// state turned into the BIOS layout. The page goes as one job in the form
// the queue can print (see page_form.h), written line by line as each line
// end arrives; the job's first state after the page tells whether it is on
// its way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/printer_port.h"
#include "platform/printer/page_form.h"

namespace vemo {

struct CupsLibrary;

class CupsPrinter final : public PrinterPort {
 public:
  using Loader = const CupsLibrary* (*)();
  enum class Form { kAsTheQueueTakes, kAlwaysRaw };

  // An empty queue name means the default destination at each status check.
  explicit CupsPrinter(std::string queue, Loader load = nullptr,
                       Form form = Form::kAsTheQueueTakes);
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override;
  std::uint8_t PageStatus() const override { return page_status_; }
  std::string StatusReason() const override { return reason_; }
  std::string PageFormat() const override { return format_; }
  std::string LastPageFate() override;

  // How long the page's job may take to leave the pending state before the
  // page counts as failed.
  void set_first_state_wait_ms(int ms) { first_state_wait_ms_ = ms; }

  // The queue of the CUPS default destination; empty when libcups does not
  // load or names none.
  static std::string DefaultDestination(Loader load = nullptr);

  static constexpr char kJobTitle[] = "Vemo task list";
  static constexpr int kFirstStateWaitMs = 3000;

 private:
  std::uint8_t QueryQueue();
  std::uint8_t StartJob();
  std::uint8_t WriteLine();
  bool Write(const std::string& bytes);
  std::uint8_t FinishJob();
  std::uint8_t AwaitFirstState();
  void CancelJob();

  std::string queue_;
  Loader load_;
  Form forced_;
  const CupsLibrary* cups_ = nullptr;
  std::string destination_;  // the queue this page goes to
  PageForm form_ = PageForm::kRaw;
  int job_ = 0;
  std::string page_;            // what the current job has taken so far, as sent
  std::string line_;            // bytes of the line not yet written
  bool held_line_end_ = false;  // a CR LF after a form feed, not yet sent
  std::uint8_t page_status_ = printer_status::kReady;
  int first_state_wait_ms_ = kFirstStateWaitMs;
  std::string reason_;
  std::string format_;  // the form in words, once the queue has answered
};

}  // namespace vemo
