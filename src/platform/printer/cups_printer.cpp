#include "platform/printer/cups_printer.h"

#include <cstdio>

#include "platform/printer/cups_library.h"
#include "platform/printer/status_mapping.h"

namespace vemo {

namespace {
constexpr char kJobTitle[] = "Vemo task list";

// A queue name as a URI path segment.
std::string PercentEncoded(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

std::string DefaultQueue(const CupsLibrary* cups) {
  const char* name = cups != nullptr ? cups->GetDefault() : nullptr;
  if (name == nullptr) return {};
  // "queue/instance": an instance is a set of options, not a queue.
  const std::string destination = name;
  return destination.substr(0, destination.find('/'));
}

// Why Get-Printer-Attributes brought no queue state.
std::string NoAnswerReason(ipp_status_t error, const std::string& queue) {
  if (error == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return "cannot reach the CUPS scheduler";
  if (error == IPP_STATUS_ERROR_NOT_FOUND) return "no CUPS queue named " + queue;
  char text[64];
  std::snprintf(text, sizeof text, "the CUPS scheduler answers IPP status 0x%04X",
                static_cast<unsigned>(error));
  return text;
}

CupsQueueState ReadQueueState(const CupsLibrary& cups, ipp_t* response) {
  CupsQueueState queue;
  queue.answered = true;
  if (ipp_attribute_t* a = cups.FindAttribute(response, "printer-state", IPP_TAG_ENUM))
    queue.printer_state = cups.GetInteger(a, 0);
  if (ipp_attribute_t* a =
          cups.FindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    queue.accepting = cups.GetBoolean(a, 0) != 0;
  if (ipp_attribute_t* a = cups.FindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < cups.GetCount(a); ++i) {
      if (const char* reason = cups.GetString(a, i, nullptr)) queue.reasons.emplace_back(reason);
    }
  }
  return queue;
}
}  // namespace

CupsPrinter::CupsPrinter(std::string queue, Loader load)
    : queue_(std::move(queue)), load_(load != nullptr ? load : LoadCupsLibrary) {}

CupsPrinter::~CupsPrinter() { CancelJob(); }

std::string CupsPrinter::DefaultDestination(Loader load) {
  return DefaultQueue((load != nullptr ? load : LoadCupsLibrary)());
}

// Each F3 starts here, so a page never continues an earlier one.
std::uint8_t CupsPrinter::Status() {
  CancelJob();
  page_.clear();
  if (cups_ == nullptr) cups_ = load_();
  if (cups_ == nullptr) {
    reason_ = "libcups.so.2 cannot be loaded";
    return printer_status::kTimeOut;
  }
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
  ipp_t* request = cups_->NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  const std::string uri = "ipp://localhost/printers/" + PercentEncoded(destination_);
  cups_->AddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ipp_t* response = cups_->DoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
  const ipp_status_t error = cups_->LastError();
  const bool answered = response != nullptr && error <= IPP_STATUS_OK_EVENTS_COMPLETE;
  const CupsQueueState queue = answered ? ReadQueueState(*cups_, response) : CupsQueueState{};
  if (response != nullptr) cups_->Delete(response);
  reason_ = answered ? DescribeCupsState(destination_, queue) : NoAnswerReason(error, destination_);
  return CupsStateToBios(queue);
}

std::uint8_t CupsPrinter::SendByte(std::uint8_t byte) {
  if (cups_ == nullptr || destination_.empty()) return printer_status::kTimeOut;
  line_.push_back(static_cast<char>(byte));
  return byte == '\n' ? WriteLine() : printer_status::kReady;
}

std::uint8_t CupsPrinter::StartJob() {
  job_ = cups_->CreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), kJobTitle, 0, nullptr);
  if (job_ == 0) {
    // A queue that refuses jobs is an I/O error; no scheduler is a time-out.
    return cups_->LastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? printer_status::kIoError
                                                                     : printer_status::kTimeOut;
  }
  if (cups_->StartDocument(CUPS_HTTP_DEFAULT, destination_.c_str(), job_, "page", CUPS_FORMAT_RAW,
                           1) != HTTP_STATUS_CONTINUE) {
    CancelJob();
    return printer_status::kIoError;
  }
  // A job started again after a failure gets the lines the lost one took.
  if (!page_.empty() && cups_->WriteRequestData(CUPS_HTTP_DEFAULT, page_.data(), page_.size()) !=
                            HTTP_STATUS_CONTINUE) {
    CancelJob();
    return printer_status::kIoError;
  }
  return printer_status::kReady;
}

// A line that fails is dropped whole: the program sends it again from its
// first character.
std::uint8_t CupsPrinter::WriteLine() {
  std::string line;
  line.swap(line_);
  if (job_ == 0) {
    if (const std::uint8_t status = StartJob(); status != printer_status::kReady) return status;
  }
  if (cups_->WriteRequestData(CUPS_HTTP_DEFAULT, line.data(), line.size()) !=
      HTTP_STATUS_CONTINUE) {
    CancelJob();
    return printer_status::kIoError;
  }
  page_ += line;
  return printer_status::kReady;
}

void CupsPrinter::EndOfPage() {
  if (cups_ == nullptr) return;
  if (!line_.empty()) WriteLine();
  if (job_ != 0) cups_->FinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str());
  job_ = 0;
  page_.clear();
}

void CupsPrinter::CancelJob() {
  if (job_ != 0 && cups_ != nullptr)
    cups_->CancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), job_, 0);
  job_ = 0;
  line_.clear();
}

}  // namespace vemo
