// A stand-in for libcups behind the CUPS backend's loader: one scheduler
// with one queue (and optionally an IPP printer behind it) whose answers the
// test sets, and a record of every job the backend made.
#pragma once

#include <cups/cups.h>

#include <map>
#include <string>
#include <vector>

#include "platform/printer/cups_library.h"

namespace vemo {

struct FakeJob {
  int id = 0;
  std::string title;
  std::map<std::string, std::string> options;
  std::string format;
  std::string data;
  bool finished = false;
  bool cancelled = false;
};

struct FakeCups {
  // The queue, as Get-Printer-Attributes gives it.
  bool scheduler_up = true;
  std::string default_queue = "office";
  int printer_state = 3;
  std::vector<int> printer_states_later;  // what later queue requests say, in turn
  bool accepting = true;
  std::vector<std::string> reasons = {"none"};
  std::vector<std::string> formats = {"application/octet-stream", "application/vnd.cups-raw",
                                      "text/plain"};
  std::string make_and_model = "Generic PDF Printer";
  std::string device_uri = "ipp://printer.local/ipp/print";
  // The IPP printer at device_uri.
  bool device_answers = true;
  std::vector<std::string> device_formats = {"application/pdf"};
  int device_requests = 0;

  // The print path: which call fails.
  bool create_fails = false;
  int fail_write_number = 0;  // the n-th cupsWriteRequestData of all (1-based) fails
  ipp_status_t finish_status = IPP_STATUS_OK;
  // What Get-Job-Attributes says of the newest job, in turn; the last one
  // repeats.
  std::vector<int> job_states = {IPP_JSTATE_PROCESSING};
  int job_state_requests = 0;

  std::vector<FakeJob> jobs;
  int writes = 0;

  // Everything the backend sent: its newest job.
  FakeJob& last_job() { return jobs.back(); }
};

// The one fake; each call of Reset() starts a fresh one.
FakeCups& Fake();
FakeCups& ResetFake();

// The loader that hands the CUPS backend the fake.
const CupsLibrary* LoadFakeCups();

}  // namespace vemo
