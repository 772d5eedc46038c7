/*
 * Puts questions to the CUPS scheduler, or straight to an IPP printer, and copies the answers into
 * plain report structs. The four queries take one path: NewRequest builds the request, DoRequest
 * sends and frees it, Succeeded judges the outcome, the wanted attributes are copied out and the
 * response is deleted. Reports own their strings, so they outlive the response. The functions keep
 * no state of their own, but the outcome is read from the library's last error, so it has to be
 * looked at before another request goes out.
 */
#include "platform/printer/cups_requests.h"

#include <cstdio>

#include "platform/printer/cups_library.h"

namespace vemo {

namespace {
// A queue name as a URI path segment.
std::string PercentEncoded(const std::string& name) {
  // Works byte by byte, so a name in UTF-8 is encoded as its bytes: "a b" becomes "a%20b" and "é"
  // becomes "%C3%A9".
  std::string out;
  for (const char c : name) {
    // Without the cast a byte such as 0xC3 is negative where char is signed, and %02X would print
    // it as FFFFFFC3.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      // Room for the percent sign, two digits and the closing NUL.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

// The URI only names the queue inside the request; which server is asked depends on the connection
// the caller hands to DoRequest.
std::string QueueUri(const std::string& queue) {
  return "ipp://localhost/printers/" + PercentEncoded(queue);
}

ipp_t* NewRequest(const CupsLibrary& cups, ipp_op_t op, const std::string& uri,
                  const std::vector<const char*>& wanted) {
  // The caller owns the request until it passes it to DoRequest. The printer's URI is added before
  // anything else because IPP expects the target near the head of the operation attributes;
  // callers append theirs, such as job-id, afterwards.
  ipp_t* request = cups.NewRequest(op);
  cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  cups.AddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.data());
  return request;
}

// A response alone is not enough, since a refused request is answered too. The constant is the
// highest of IPP's success codes, so an answer that succeeded with some attributes ignored also
// passes.
bool Succeeded(const CupsLibrary& cups, ipp_t* response) {
  return response != nullptr && cups.LastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// IPP_TAG_ZERO matches an attribute of whatever type. A missing attribute and one without a text
// both give an empty string.
std::string Text(const CupsLibrary& cups, ipp_t* response, const char* name) {
  ipp_attribute_t* a = cups.FindAttribute(response, name, IPP_TAG_ZERO);
  const char* text = a != nullptr ? cups.GetString(a, 0, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

// A null attribute gives an empty list, so callers can pass a FindAttribute result without testing
// it first.
std::vector<std::string> Strings(const CupsLibrary& cups, ipp_attribute_t* a) {
  std::vector<std::string> out;
  for (int i = 0; a != nullptr && i < cups.GetCount(a); ++i) {
    if (const char* s = cups.GetString(a, i, nullptr)) out.emplace_back(s);
  }
  return out;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ",") + w;
  return out;
}

// One job's attributes, from `a` to the group's end.
void ReadJobAttribute(const CupsLibrary& cups, ipp_attribute_t* a, CupsJobReport& job) {
  // Handles a single attribute; the callers do the looping. The name must not be null, which both
  // callers check first, because a std::string cannot be built from null. Names not listed here
  // are passed over, and a field whose attribute does not turn up keeps its default.
  const std::string name = cups.GetName(a);
  if (name == "job-id") job.id = cups.GetInteger(a, 0);
  if (name == "job-state") job.state = cups.GetInteger(a, 0);
  if (name == "job-state-reasons") job.reasons = Joined(Strings(cups, a));
  if (name == "job-printer-state-message") {
    const char* text = cups.GetString(a, 0, nullptr);
    job.message = text != nullptr ? text : "";
  }
}
}  // namespace

CupsQueueReport AskQueue(const CupsLibrary& cups, const std::string& queue) {
  ipp_t* request =
      NewRequest(cups, IPP_OP_GET_PRINTER_ATTRIBUTES, QueueUri(queue),
                 {"printer-state", "printer-is-accepting-jobs", "printer-state-reasons",
                  "document-format-supported", "printer-make-and-model", "device-uri"});
  ipp_t* response = cups.DoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
  CupsQueueReport report;
  // Kept for failures as well, so a caller can tell why state.answered stayed false.
  report.error = cups.LastError();
  if (Succeeded(cups, response)) {
    CupsQueueState& state = report.state;
    state.answered = true;
    // An attribute the queue leaves out keeps the default of its field, here and below.
    if (ipp_attribute_t* a = cups.FindAttribute(response, "printer-state", IPP_TAG_ENUM))
      state.printer_state = cups.GetInteger(a, 0);
    if (ipp_attribute_t* a =
            cups.FindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      state.accepting = cups.GetBoolean(a, 0) != 0;
    state.reasons =
        Strings(cups, cups.FindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
    report.formats =
        Strings(cups, cups.FindAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE));
    report.make_and_model = Text(cups, response, "printer-make-and-model");
    report.device_uri = Text(cups, response, "device-uri");
  }
  if (response != nullptr) cups.Delete(response);
  return report;
}

// An exact comparison: a queue that did not answer has an empty make and model and so does not
// count as pass-through.
bool PassesThrough(const CupsQueueReport& queue) {
  return queue.make_and_model == "Local Raw Printer";
}

bool IsIppDevice(const std::string& device_uri) {
  return device_uri.starts_with("ipp://") || device_uri.starts_with("ipps://");
}

bool AskIppPrinterFormats(const CupsLibrary& cups, const std::string& uri, int timeout_ms,
                          std::vector<std::string>& formats) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  // Statuses below OK are errors, among them a part too long for its buffer; those above it are
  // mere remarks, such as a missing resource, and go on.
  if (cups.SeparateUri(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                       host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return false;
  // ipps means TLS from the first byte; plain ipp starts unencrypted and changes over only if
  // asked.
  const http_encryption_t encryption =
      std::string_view(scheme) == "ipps" ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
  http_t* http = cups.Connect(host, port, nullptr, AF_UNSPEC, encryption, 1, timeout_ms, nullptr);
  if (http == nullptr) return false;
  ipp_t* request =
      NewRequest(cups, IPP_OP_GET_PRINTER_ATTRIBUTES, uri, {"document-format-supported"});
  ipp_t* response = cups.DoRequest(http, request, resource);
  const bool answered = Succeeded(cups, response);
  // `formats` is replaced only on success. True with an empty list means that the printer answered
  // but named no formats.
  if (answered)
    formats =
        Strings(cups, cups.FindAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE));
  if (response != nullptr) cups.Delete(response);
  cups.Close(http);
  return answered;
}

CupsJobReport AskJob(const CupsLibrary& cups, const std::string& queue, int job) {
  ipp_t* request =
      NewRequest(cups, IPP_OP_GET_JOB_ATTRIBUTES, QueueUri(queue),
                 {"job-id", "job-state", "job-state-reasons", "job-printer-state-message"});
  // With printer-uri already in the request, the queue and this number together pick out the job.
  cups.AddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ipp_t* response = cups.DoRequest(CUPS_HTTP_DEFAULT, request, "/");
  CupsJobReport report;
  if (Succeeded(cups, response)) {
    report.answered = true;
    for (ipp_attribute_t* a = cups.FirstAttribute(response); a != nullptr;
         a = cups.NextAttribute(response)) {
      // Nameless entries separate attribute groups and carry no value.
      if (cups.GetName(a) != nullptr) ReadJobAttribute(cups, a, report);
    }
  }
  if (response != nullptr) cups.Delete(response);
  return report;
}

CupsJobReport LastJobNamed(const CupsLibrary& cups, const std::string& queue,
                           const std::string& title) {
  ipp_t* request = NewRequest(
      cups, IPP_OP_GET_JOBS, QueueUri(queue),
      {"job-id", "job-name", "job-state", "job-state-reasons", "job-printer-state-message"});
  // Without this the scheduler lists only unfinished jobs, and a page already printed would not be
  // found.
  cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  // The scheduler names only the user's own jobs to the user.
  cups.AddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cups.User());
  ipp_t* response = cups.DoRequest(CUPS_HTTP_DEFAULT, request, "/");
  CupsJobReport newest;
  if (Succeeded(cups, response)) {
    newest.answered = true;
    // Each job is a group of attributes; a nameless one separates two jobs.
    CupsJobReport job = newest;
    // The title may come before or after the id and state, so a job is judged only once its group
    // has ended.
    bool named = false;
    // The highest id wins, whatever the order of the list: of 12 and 15 with the right title, 15
    // stays. The attributes ahead of the first job pass through here too and are dropped, as no
    // title matched.
    const auto end_of_job = [&] {
      if (named && job.id > newest.id) newest = job;
      job = CupsJobReport{};
      job.answered = true;
      named = false;
    };
    for (ipp_attribute_t* a = cups.FirstAttribute(response); a != nullptr;
         a = cups.NextAttribute(response)) {
      const char* name = cups.GetName(a);
      if (name == nullptr) {
        end_of_job();
        continue;
      }
      if (std::string_view(name) == "job-name") {
        const char* text = cups.GetString(a, 0, nullptr);
        named = text != nullptr && title == text;
      }
      ReadJobAttribute(cups, a, job);
    }
    // No separator follows the last job, so it is closed by hand.
    end_of_job();
  }
  if (response != nullptr) cups.Delete(response);
  return newest;
}

const char* JobStateWord(int state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return "pending";
    case IPP_JSTATE_HELD: return "held";
    case IPP_JSTATE_PROCESSING: return "processing";
    case IPP_JSTATE_STOPPED: return "stopped";
    case IPP_JSTATE_CANCELED: return "canceled";
    case IPP_JSTATE_ABORTED: return "aborted";
    case IPP_JSTATE_COMPLETED: return "completed";
    // Also the word for state 0, which a report has when no state was received.
    default: return "in an unknown state";
  }
}

}  // namespace vemo
