/*
 * Prints a page as one CUPS job, sent line by line while the bytes arrive. Status comes first: it
 * loads the library, picks the queue and chooses the page's form. SendByte then gathers bytes up
 * to a line feed, WriteLine converts and sends the line, opening the job if none is open, and
 * EndOfPage closes the document and waits for the job to move. A nonzero job_ is a job this object
 * must still cancel on failure, and page_ keeps what was sent so that a new job can repeat it.
 */
#include "platform/printer/cups_printer.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/printer/cups_library.h"
#include "platform/printer/cups_requests.h"
#include "platform/printer/status_mapping.h"

namespace vemo {

namespace {
// Returned for a queue that is itself ready but can print the page in no form, so that it does not
// pass for a working printer.
constexpr std::uint8_t kPrinterError = printer_status::kIoError | printer_status::kSelected;
constexpr int kIppPrinterTimeoutMs = 2000;
constexpr int kJobPollMs = 50;

std::string DefaultQueue(const CupsLibrary* cups) {
  const char* name = cups != nullptr ? cups->GetDefault() : nullptr;
  if (name == nullptr) return {};
  // "queue/instance": an instance is a set of options, not a queue.
  const std::string destination = name;
  // "office/duplex" gives "office"; without a slash find returns npos and substr keeps the whole
  // name.
  return destination.substr(0, destination.find('/'));
}

// Why Get-Printer-Attributes brought no queue state.
std::string NoAnswerReason(ipp_status_t error, const std::string& queue) {
  if (error == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return "cannot reach the CUPS scheduler";
  if (error == IPP_STATUS_ERROR_NOT_FOUND) return "no CUPS queue named " + queue;
  // The fixed words take 40 characters and the number at most 8 digits, so 64 is enough.
  char text[64];
  std::snprintf(text, sizeof text, "the CUPS scheduler answers IPP status 0x%04X",
                static_cast<unsigned>(error));
  return text;
}

std::string ListOf(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
  return out.empty() ? "nothing" : out;
}

// Why a queue that answers cannot print the page in any form.
std::string NoFormReason(const CupsQueueReport& queue, const QueueFormats& formats) {
  if (!formats.passes_through) return "takes neither text/plain nor raw bytes";
  if (!formats.device_answered)
    return "passes the page unchanged to the IPP printer " + queue.device_uri +
           ", which does not answer";
  return "passes the page unchanged to an IPP printer that takes only " + ListOf(formats.device);
}

// The form of the page in words, for --check-printer.
std::string FormWords(PageForm form, bool forced, bool passes_through, const std::string& queue) {
  constexpr char kRawWords[] = "the page's own bytes (application/vnd.cups-raw)";
  // Tested before the form, since a forced raw page is sent whether or not the queue is known to
  // pass it on.
  if (forced) return std::string(kRawWords) + ", as cups-raw asks";
  switch (form) {
    case PageForm::kText:
      return passes_through
                 ? "text/plain in UTF-8, which the printer behind queue " + queue + " takes"
                 : "text/plain in UTF-8, which queue " + queue + " converts for its printer";
    case PageForm::kRaw:
      return std::string(kRawWords) + ", which queue " + queue + " passes on unchanged";
    case PageForm::kNothing: break;
  }
  return "none that queue " + queue + " can print";
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

CupsPrinter::CupsPrinter(std::string queue, Loader load, Form form)
    : queue_(std::move(queue)), load_(load != nullptr ? load : LoadCupsLibrary), forced_(form) {}

CupsPrinter::~CupsPrinter() { CancelJob(); }

std::string CupsPrinter::DefaultDestination(Loader load) {
  return DefaultQueue((load != nullptr ? load : LoadCupsLibrary)());
}

// Each F3 starts here, so a page never continues an earlier one.
std::uint8_t CupsPrinter::Status() {
  // Must run while destination_ still names the old job's queue, because the cancel request uses
  // it; it also drops a half-gathered line.
  CancelJob();
  page_.clear();
  held_line_end_ = false;
  page_status_ = printer_status::kReady;
  destination_.clear();
  format_.clear();
  if (cups_ == nullptr) cups_ = load_();
  if (cups_ == nullptr) {
    reason_ = "libcups.so.2 cannot be loaded";
    return printer_status::kTimeOut;
  }
  // A configured queue is used as it stands; the default is looked up again on each call, so a
  // changed default takes effect at the next page.
  destination_ = queue_.empty() ? DefaultQueue(cups_) : queue_;
  if (destination_.empty()) {
    reason_ = cups_->LastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                  ? "cannot reach the CUPS scheduler"
                  : "CUPS names no default destination";
    return printer_status::kTimeOut;
  }
  return QueryQueue();
}

std::uint8_t CupsPrinter::QueryQueue() {
  const CupsQueueReport queue = AskQueue(*cups_, destination_);
  if (!queue.state.answered) {
    reason_ = NoAnswerReason(queue.error, destination_);
    return printer_status::kTimeOut;
  }
  // Set before the form is chosen, so that a queue with no usable form gets its reason appended to
  // the state's description.
  reason_ = DescribeCupsState(destination_, queue.state);
  QueueFormats formats;
  formats.queue = queue.formats;
  formats.passes_through = PassesThrough(queue);
  formats.device_is_ipp = IsIppDevice(queue.device_uri);
  // The printer itself is asked only when its answer can matter: a forced raw page, a queue that
  // converts or a device that is not IPP is spared a wait on the network.
  if (forced_ == Form::kAsTheQueueTakes && formats.passes_through && formats.device_is_ipp) {
    formats.device_answered =
        AskIppPrinterFormats(*cups_, queue.device_uri, kIppPrinterTimeoutMs, formats.device);
  }
  form_ = ChoosePageForm(formats, forced_ == Form::kAlwaysRaw);
  format_ = FormWords(form_, forced_ == Form::kAlwaysRaw, formats.passes_through, destination_);
  const std::uint8_t status = CupsStateToBios(queue.state);
  if (form_ != PageForm::kNothing) return status;
  reason_ += "; it " + NoFormReason(queue, formats);
  // A fault the queue already reports is kept, as it says more than the general error.
  return status == printer_status::kReady ? kPrinterError : status;
}

std::string CupsPrinter::LastPageFate() {
  if (cups_ == nullptr || destination_.empty()) return {};
  // Looked up by title because job_ is back to 0 once the page has ended. An empty result means
  // that nothing could be learned, whereas id 0 means the queue answered and has no such job.
  const CupsJobReport job = LastJobNamed(*cups_, destination_, kJobTitle);
  if (!job.answered) return {};
  if (job.id == 0) return "no job of vemo's on queue " + destination_;
  std::string fate = "job " + std::to_string(job.id) + " on queue " + destination_ + " is " +
                     JobStateWord(job.state);
  if (!job.message.empty()) fate += " (" + job.message + ")";
  return fate;
}

// Only a line feed causes traffic: for "Hi\r\n" the first three bytes return ready at once, and
// the fourth returns the result for the whole line. Before a successful choice of queue, each byte
// is a time-out and is not stored.
std::uint8_t CupsPrinter::SendByte(std::uint8_t byte) {
  if (cups_ == nullptr || destination_.empty()) return printer_status::kTimeOut;
  line_.push_back(static_cast<char>(byte));
  return byte == '\n' ? WriteLine() : printer_status::kReady;
}

std::uint8_t CupsPrinter::StartJob() {
  std::vector<cups_option_t> options;
  if (form_ == PageForm::kText) {
    for (const JobOption& o : TextPageOptions())
      options.push_back({const_cast<char*>(o.name), const_cast<char*>(o.value)});
  }
  // Creating the job sends no page data, and an id of 0 means failure. From here a nonzero job_
  // has to be finished or cancelled, or the scheduler is left with a job still waiting for its
  // document.
  job_ = cups_->CreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), kJobTitle,
                          static_cast<int>(options.size()), options.data());
  if (job_ == 0) {
    // A queue that refuses jobs is an I/O error; no scheduler is a time-out.
    return cups_->LastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? printer_status::kIoError
                                                                     : printer_status::kTimeOut;
  }
  if (cups_->StartDocument(CUPS_HTTP_DEFAULT, destination_.c_str(), job_, "page",
                           PageFormType(form_), 1) != HTTP_STATUS_CONTINUE) {
    CancelJob();
    return printer_status::kIoError;
  }
  // A job started again after a failure gets the lines the lost one took.
  if (!page_.empty() && !Write(page_)) {
    CancelJob();
    return printer_status::kIoError;
  }
  return printer_status::kReady;
}

bool CupsPrinter::Write(const std::string& bytes) {
  return cups_->WriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) ==
         HTTP_STATUS_CONTINUE;
}

// A line that fails is dropped whole: the program sends it again from its
// first character.
std::uint8_t CupsPrinter::WriteLine() {
  std::string line = form_ == PageForm::kText ? Cp437PageToUtf8(line_) : line_;
  // Cleared before anything can fail, so a line sent again does not join onto its lost copy.
  line_.clear();
  bool holds_line_end = false;
  if (form_ == PageForm::kText) {
    // In text form "x\f\r\n" goes out as "x\f"; if "A\r\n" follows, it goes out as "\r\nA\r\n".
    // The held end is put in front before the test below, so the line's own ending decides what is
    // held next.
    if (held_line_end_) line.insert(0, "\r\n");
    // A line end after a form feed would start a second, empty sheet: it
    // waits until another line follows, and the page's last one never does.
    holds_line_end = line.ends_with("\f\r\n");
    if (holds_line_end) line.resize(line.size() - 2);
  }
  if (job_ == 0) {
    if (const std::uint8_t status = StartJob(); status != printer_status::kReady) return status;
  }
  if (!Write(line)) {
    CancelJob();
    return printer_status::kIoError;
  }
  // Both are updated only after the write succeeded: page_ must hold just what a new job should
  // repeat, and a line sent again must still get the held line end in front.
  page_ += line;
  held_line_end_ = holds_line_end;
  return printer_status::kReady;
}

// Sends a last line that had no line feed, then finishes the job. A page with no bytes opens no
// job and counts as ready. The result goes to page_status_, and page_ is emptied even on failure,
// so the next page cannot repeat this one.
void CupsPrinter::EndOfPage() {
  if (cups_ == nullptr || destination_.empty()) return;
  std::uint8_t status = printer_status::kReady;
  if (!line_.empty()) status = WriteLine();
  if (status == printer_status::kReady && job_ != 0) status = FinishJob();
  page_status_ = status;
  job_ = 0;
  page_.clear();
  held_line_end_ = false;
}

std::uint8_t CupsPrinter::FinishJob() {
  if (cups_->FinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str()) != IPP_STATUS_OK) {
    // The reason is built before CancelJob, whose own request could replace the library's last
    // error.
    reason_ = "queue " + destination_ + " refused the page: " + cups_->LastErrorString();
    CancelJob();
    return printer_status::kIoError;
  }
  return AwaitFirstState();
}

// The job is on its way once the scheduler processes it (or has finished
// it); held, stopped, canceled or aborted it is a failed page, and is
// cancelled so that it blocks nothing.
std::uint8_t CupsPrinter::AwaitFirstState() {
  // The first check comes at once and the limit is tested after each check, so a limit of 100
  // gives checks at 0, 50 and 100 ms. Time spent in the requests is not counted, and a request
  // without an answer is simply tried again.
  for (int waited = 0;; waited += kJobPollMs) {
    const CupsJobReport job = AskJob(*cups_, destination_, job_);
    if (job.answered && job.state != IPP_JSTATE_PENDING) {
      if (job.state == IPP_JSTATE_PROCESSING || job.state == IPP_JSTATE_COMPLETED) {
        // Giving up the id hands the job over to the scheduler; otherwise the destructor or the
        // next Status would cancel a page that is printing.
        job_ = 0;
        return printer_status::kReady;
      }
      reason_ = "job " + std::to_string(job_) + " on queue " + destination_ + " is " +
                JobStateWord(job.state);
      CancelJob();
      return printer_status::kIoError;
    }
    if (waited >= first_state_wait_ms_) break;
    Sleep(kJobPollMs);
  }
  // Still pending: fine behind another job the queue is printing, a stuck
  // job otherwise.
  const CupsQueueReport queue = AskQueue(*cups_, destination_);
  if (queue.state.answered && queue.state.printer_state == IPP_PSTATE_PROCESSING) {
    job_ = 0;
    return printer_status::kReady;
  }
  // job_ is read here before CancelJob sets it to 0.
  reason_ = "job " + std::to_string(job_) + " on queue " + destination_ + " did not start";
  CancelJob();
  return printer_status::kTimeOut;
}

// Does nothing to the queue without a job, so the destructor and Status may call it at any time.
// The last argument 0 cancels without purging the job's record. The result is not looked at, and
// job_ is forgotten either way, so one job is not cancelled twice.
void CupsPrinter::CancelJob() {
  if (job_ != 0 && cups_ != nullptr)
    cups_->CancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), job_, 0);
  job_ = 0;
  line_.clear();
}

}  // namespace vemo
