/*
 * Plays the part of libcups in memory, so that the CUPS backend can run without a scheduler or a
 * printer. The opaque IPP pointers handed out are really FakeMessage and FakeAttr objects. A
 * caller builds a request with NewRequest and the Add functions, DoRequest consumes it and builds
 * an answer from the shared state in fake, and the caller walks that answer and frees it with
 * Delete. Printing calls record their job in the same state, which outlives a test until ResetFake
 * puts the defaults back.
 */
#include "fake_cups.h"

#include <cstring>
#include <memory>

namespace vemo {

namespace {
// Values sit in one of the two vectors, by kind: text in strings, numbers, enums and booleans in
// ints.
struct FakeAttr {
  std::string name;  // empty: the separator between two groups
  ipp_tag_t tag = IPP_TAG_ZERO;
  std::vector<std::string> strings;
  std::vector<int> ints;
};

// Serves as request and as response. The cursor is the place of the FirstAttribute and
// NextAttribute walk; Find leaves it alone.
struct FakeMessage {
  ipp_op_t op = IPP_OP_CUPS_NONE;
  std::vector<FakeAttr> attrs;
  std::size_t cursor = 0;
};

FakeCups fake;
ipp_status_t last_error = IPP_STATUS_OK;
int device_connection = 0;  // its address stands for the printer's connection

FakeMessage* Message(ipp_t* ipp) { return reinterpret_cast<FakeMessage*>(ipp); }
FakeAttr* Attr(ipp_attribute_t* a) { return reinterpret_cast<FakeAttr*>(a); }
ipp_attribute_t* AsAttr(FakeAttr& a) { return reinterpret_cast<ipp_attribute_t*>(&a); }

// The returned pointer points into the vector, so it holds only until the next Add to the same
// message, which may move the elements.
ipp_attribute_t* Add(ipp_t* ipp, FakeAttr attr) {
  Message(ipp)->attrs.push_back(std::move(attr));
  return AsAttr(Message(ipp)->attrs.back());
}

ipp_t* NewMessage(ipp_op_t op) { return reinterpret_cast<ipp_t*>(new FakeMessage{op, {}, 0}); }

std::string StringOf(ipp_t* ipp, const char* name) {
  for (const FakeAttr& a : Message(ipp)->attrs)
    if (a.name == name && !a.strings.empty()) return a.strings[0];
  return {};
}

int IntegerOf(ipp_t* ipp, const char* name) {
  for (const FakeAttr& a : Message(ipp)->attrs)
    if (a.name == name && !a.ints.empty()) return a.ints[0];
  return 0;
}

void AddQueue(ipp_t* response) {
  // Read before the script steps on, so a change shows from the next answer. With printer_state 3
  // and printer_states_later {4, 5}, successive answers say 3, 4, 5 and then 5 again.
  int state = fake.printer_state;
  Add(response, {"printer-state", IPP_TAG_ENUM, {}, {state}});
  if (!fake.printer_states_later.empty()) {
    fake.printer_state = fake.printer_states_later.front();
    fake.printer_states_later.erase(fake.printer_states_later.begin());
  }
  Add(response, {"printer-is-accepting-jobs", IPP_TAG_BOOLEAN, {}, {fake.accepting ? 1 : 0}});
  Add(response, {"printer-state-reasons", IPP_TAG_KEYWORD, fake.reasons, {}});
  Add(response, {"document-format-supported", IPP_TAG_MIMETYPE, fake.formats, {}});
  Add(response, {"printer-make-and-model", IPP_TAG_TEXT, {fake.make_and_model}, {}});
  Add(response, {"device-uri", IPP_TAG_URI, {fake.device_uri}, {}});
}

// A cancelled job ignores the script. Otherwise the shared request count picks the entry, held at
// the last one: with states {5, 9}, counts 0, 1 and 2 give 5, 9 and 9. The script needs at least
// one entry.
int JobState(const FakeJob& job) {
  if (job.cancelled) return IPP_JSTATE_CANCELED;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(fake.job_state_requests),
                                              fake.job_states.size() - 1);
  return fake.job_states[n];
}

// As the scheduler answers: the operation group, then one group per job,
// a separator between two jobs only.
void AddJobs(ipp_t* response) {
  Add(response, {"attributes-charset", IPP_TAG_CHARSET, {"utf-8"}, {}});
  for (const FakeJob& job : fake.jobs) {
    // Ids are unique, so only the first job goes without a separator: jobs 1, 2 and 3 get one
    // before 2 and one before 3.
    if (job.id != fake.jobs.front().id) Add(response, {});
    Add(response, {"job-id", IPP_TAG_INTEGER, {}, {job.id}});
    Add(response, {"job-name", IPP_TAG_NAME, {job.title}, {}});
    Add(response, {"job-state", IPP_TAG_ENUM, {}, {JobState(job)}});
  }
}

ipp_t* SchedulerAnswer(ipp_t* request) {
  if (!fake.scheduler_up) {
    last_error = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    return nullptr;
  }
  const std::string uri = StringOf(request, "printer-uri");
  if (uri != "ipp://localhost/printers/" + fake.default_queue) {
    last_error = IPP_STATUS_ERROR_NOT_FOUND;
    return nullptr;
  }
  ipp_t* response = NewMessage(IPP_OP_CUPS_NONE);
  const ipp_op_t op = Message(request)->op;
  if (op == IPP_OP_GET_PRINTER_ATTRIBUTES) AddQueue(response);
  if (op == IPP_OP_GET_JOBS) AddJobs(response);
  if (op == IPP_OP_GET_JOB_ATTRIBUTES) {
    const int id = IntegerOf(request, "job-id");
    Add(response, {"job-id", IPP_TAG_INTEGER, {}, {id}});
    // Job ids start at 1 and jobs are never removed, so job n is at index n - 1; at() throws for
    // an unknown id. The count goes up afterwards, so the first request sees job_states[0].
    Add(response, {"job-state", IPP_TAG_ENUM, {}, {JobState(fake.jobs.at(id - 1))}});
    ++fake.job_state_requests;
  }
  last_error = IPP_STATUS_OK;
  return response;
}

ipp_t* DoRequest(http_t* http, ipp_t* request, const char*) {
  // Like cupsDoRequest, this frees the request on every path, so the caller must not delete it
  // again. The response is the caller's to delete.
  std::unique_ptr<FakeMessage> owned(Message(request));
  // The default connection means the scheduler; any other is taken for the printer that Connect
  // reached.
  if (http == CUPS_HTTP_DEFAULT) return SchedulerAnswer(request);
  ++fake.device_requests;
  ipp_t* response = NewMessage(IPP_OP_CUPS_NONE);
  Add(response, {"document-format-supported", IPP_TAG_MIMETYPE, fake.device_formats, {}});
  last_error = IPP_STATUS_OK;
  return response;
}

ipp_attribute_t* Find(ipp_t* ipp, const char* name, ipp_tag_t) {
  for (FakeAttr& a : Message(ipp)->attrs)
    if (a.name == name) return AsAttr(a);
  return nullptr;
}

ipp_attribute_t* At(ipp_t* ipp) {
  FakeMessage* m = Message(ipp);
  return m->cursor < m->attrs.size() ? AsAttr(m->attrs[m->cursor]) : nullptr;
}

int CreateJob(http_t*, const char* queue, const char* title, int count, cups_option_t* options) {
  if (fake.create_fails || queue != fake.default_queue) {
    last_error = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    return 0;
  }
  FakeJob job;
  // StartDocument, Cancel and the job state lookup rely on this numbering. It also keeps 0 free to
  // mean failure.
  job.id = static_cast<int>(fake.jobs.size()) + 1;
  job.title = title;
  for (int i = 0; i < count; ++i) job.options[options[i].name] = options[i].value;
  fake.jobs.push_back(job);
  return job.id;
}

http_status_t StartDocument(http_t*, const char*, int job, const char*, const char* format, int) {
  fake.jobs.at(static_cast<std::size_t>(job - 1)).format = format;
  return HTTP_STATUS_CONTINUE;
}

http_status_t Write(http_t*, const char* data, size_t size) {
  // The count runs across all jobs. With fail_write_number 3 the third write fails and its bytes
  // are not recorded, while the fourth goes through. The count is at least 1 here, so 0 makes no
  // write fail.
  if (++fake.writes == fake.fail_write_number) return HTTP_STATUS_ERROR;
  fake.jobs.back().data.append(data, size);
  return HTTP_STATUS_CONTINUE;
}

ipp_status_t Finish(http_t*, const char*) {
  last_error = fake.finish_status;
  if (fake.finish_status == IPP_STATUS_OK) fake.jobs.back().finished = true;
  return fake.finish_status;
}

ipp_status_t Cancel(http_t*, const char*, int job, int) {
  // The job stays in the list, so later ids do not shift and its state now reads as cancelled.
  fake.jobs.at(static_cast<std::size_t>(job - 1)).cancelled = true;
  return IPP_STATUS_OK;
}

http_uri_status_t SeparateUri(http_uri_coding_t, const char* uri, char* scheme, int scheme_size,
                              char*, int, char* host, int host_size, int* port, char* resource,
                              int resource_size) {
  const std::string text = uri;
  const std::size_t colon = text.find("://");
  if (colon == std::string::npos) return HTTP_URI_STATUS_BAD_URI;
  const std::size_t slash = text.find('/', colon + 3);
  std::snprintf(scheme, static_cast<std::size_t>(scheme_size), "%s", text.substr(0, colon).c_str());
  std::snprintf(host, static_cast<std::size_t>(host_size), "%s",
                text.substr(colon + 3, slash - colon - 3).c_str());
  std::snprintf(resource, static_cast<std::size_t>(resource_size), "%s",
                text.substr(slash).c_str());
  *port = 631;
  return HTTP_URI_STATUS_OK;
}

http_t* Connect(const char*, int, http_addrlist_t*, int, http_encryption_t, int, int, int*) {
  if (!fake.device_answers) return nullptr;
  return reinterpret_cast<http_t*>(&device_connection);
}

// The lambdas capture nothing and work on the file's own variables, so one table serves every
// test.
CupsLibrary MakeLibrary() {
  CupsLibrary c{};
  c.GetDefault = [] { return fake.default_queue.empty() ? nullptr : fake.default_queue.c_str(); };
  c.DoRequest = DoRequest;
  c.LastError = [] { return last_error; };
  c.LastErrorString = [] { return last_error == IPP_STATUS_OK ? "successful-ok" : "refused"; };
  c.User = [] { return "tester"; };
  c.CreateJob = CreateJob;
  c.StartDocument = StartDocument;
  c.WriteRequestData = Write;
  c.FinishDocument = Finish;
  c.CancelJob2 = Cancel;
  c.SetPasswordCB2 = [](cups_password_cb2_t, void*) {};
  c.NewRequest = NewMessage;
  c.AddString = [](ipp_t* ipp, ipp_tag_t, ipp_tag_t tag, const char* name, const char*,
                   const char* value) {
    return Add(ipp, {name, tag, {value}, {}});
  };
  c.AddStrings = [](ipp_t* ipp, ipp_tag_t, ipp_tag_t tag, const char* name, int count, const char*,
                    const char* const* values) {
    return Add(ipp, {name, tag, std::vector<std::string>(values, values + count), {}});
  };
  c.AddInteger = [](ipp_t* ipp, ipp_tag_t, ipp_tag_t tag, const char* name, int value) {
    return Add(ipp, {name, tag, {}, {value}});
  };
  c.FindAttribute = Find;
  c.FirstAttribute = [](ipp_t* ipp) {
    Message(ipp)->cursor = 0;
    return At(ipp);
  };
  c.NextAttribute = [](ipp_t* ipp) {
    ++Message(ipp)->cursor;
    return At(ipp);
  };
  c.GetName = [](ipp_attribute_t* a) {
    // A null name is how a walk recognises the separator between two groups.
    return Attr(a)->name.empty() ? nullptr : Attr(a)->name.c_str();
  };
  c.GetInteger = [](ipp_attribute_t* a, int i) {
    return Attr(a)->ints.at(static_cast<std::size_t>(i));
  };
  c.GetBoolean = [](ipp_attribute_t* a, int i) {
    return Attr(a)->ints.at(static_cast<std::size_t>(i));
  };
  c.GetCount = [](ipp_attribute_t* a) {
    // One of the vectors is empty, so the larger size is the number of values; a separator has 0.
    return static_cast<int>(std::max(Attr(a)->strings.size(), Attr(a)->ints.size()));
  };
  c.GetString = [](ipp_attribute_t* a, int i, const char**) -> const char* {
    const auto& s = Attr(a)->strings;
    return static_cast<std::size_t>(i) < s.size() ? s[static_cast<std::size_t>(i)].c_str()
                                                  : nullptr;
  };
  c.Delete = [](ipp_t* ipp) { delete Message(ipp); };
  c.SeparateUri = SeparateUri;
  c.Connect = Connect;
  c.Close = [](http_t*) {};
  return c;
}
}  // namespace

FakeCups& Fake() { return fake; }

FakeCups& ResetFake() {
  // Assigned in place, so references from Fake() stay good, but references to its jobs do not.
  fake = FakeCups{};
  last_error = IPP_STATUS_OK;
  return fake;
}

const CupsLibrary* LoadFakeCups() {
  // Built on the first call and kept, since its functions read the current state each time they
  // run.
  static const CupsLibrary library = MakeLibrary();
  return &library;
}

}  // namespace vemo
