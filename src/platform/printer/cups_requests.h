// The IPP requests the CUPS backend makes besides printing: a queue's state
// and formats, the formats of an IPP printer behind a queue, a job's state
// and the last job of a given title on a queue.
#pragma once

#include <cups/cups.h>

#include <string>
#include <vector>

#include "platform/printer/status_mapping.h"

namespace vemo {

struct CupsLibrary;

struct CupsQueueReport {
  CupsQueueState state;  // state.answered is false when no answer came
  ipp_status_t error = IPP_STATUS_OK;
  std::vector<std::string> formats;  // document-format-supported
  std::string make_and_model;
  std::string device_uri;
};

CupsQueueReport AskQueue(const CupsLibrary& cups, const std::string& queue);

// Whether a queue runs no filter: the scheduler's own name for a queue made
// without a driver.
bool PassesThrough(const CupsQueueReport& queue);

// Whether a device URI names an IPP printer (ipp: or ipps:).
bool IsIppDevice(const std::string& device_uri);

// The formats the IPP printer at `uri` takes; false when it gives none
// within `timeout_ms`.
bool AskIppPrinterFormats(const CupsLibrary& cups, const std::string& uri, int timeout_ms,
                          std::vector<std::string>& formats);

struct CupsJobReport {
  bool answered = false;
  int id = 0;
  int state = 0;  // 3 pending, 4 held, 5 processing, 6 stopped, 7 canceled, 8 aborted, 9 completed
  std::string reasons;  // job-state-reasons, comma-separated
  std::string message;  // job-printer-state-message
};

CupsJobReport AskJob(const CupsLibrary& cups, const std::string& queue, int job);

// The newest job on `queue` named `title`, finished or not; id 0 when there
// is none.
CupsJobReport LastJobNamed(const CupsLibrary& cups, const std::string& queue,
                           const std::string& title);

// A job state in a word: "pending", "held", "completed".
const char* JobStateWord(int state);

}  // namespace vemo
