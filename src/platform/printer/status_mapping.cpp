/*
 * Turns a port register, an errno or a CUPS queue's state into one BIOS status byte, and a queue's
 * state into words. Nothing is kept between calls. The register conversions are bit arithmetic;
 * the CUPS functions match reason keywords through shared helpers, and there the order of the
 * tests decides the answer.
 */
#include "platform/printer/status_mapping.h"

#include <cerrno>
#include <string_view>

#include "platform/core/printer_port.h"

namespace vemo {

namespace {
constexpr std::uint8_t kIoErrorNotSelected = printer_status::kIoError;                       // 0x08
constexpr std::uint8_t kPaperOut = printer_status::kOutOfPaper | printer_status::kSelected;  // 0x30
constexpr std::uint8_t kIoErrorSelected =
    printer_status::kIoError | printer_status::kSelected;  // 0x18

// A reason keyword without its -error, -warning or -report suffix.
std::string_view BareReason(std::string_view reason) {
  for (std::string_view suffix : {"-error", "-warning", "-report"}) {
    // The strict size test leaves a keyword that is nothing but a suffix whole. At most one suffix
    // comes off: media-empty-error gives media-empty, as a view into the caller's string.
    if (reason.size() > suffix.size() && reason.ends_with(suffix))
      return reason.substr(0, reason.size() - suffix.size());
  }
  return reason;
}

bool AnyReason(const CupsQueueState& queue, std::initializer_list<std::string_view> names) {
  for (const std::string& reason : queue.reasons) {
    const std::string_view bare = BareReason(reason);
    for (std::string_view name : names)
      if (bare == name) return true;
  }
  return false;
}

// Looks at the suffix that BareReason takes off, so toner-low-warning does not count.
bool AnyErrorReason(const CupsQueueState& queue) {
  for (const std::string& reason : queue.reasons)
    if (std::string_view(reason).ends_with("-error")) return true;
  return false;
}

// The reasons worth naming beside the state: "none" is what an untroubled
// queue reports, and "paused" is said as the state.
std::string ReasonList(const CupsQueueState& queue) {
  std::string list;
  for (const std::string& reason : queue.reasons) {
    if (reason == "none" || reason == "paused" || reason == "hold-new-jobs") continue;
    if (!list.empty()) list += ", ";
    list += reason;
  }
  return list;
}
}  // namespace

std::uint8_t ParallelStatusToBios(int reg) {
  // 0xDF loses its low bits to become 0xD8, and the flip gives 0x90, ready. Left in, bit 0 would
  // read as a time-out.
  return static_cast<std::uint8_t>((reg & 0xF8) ^ 0x48);
}

std::uint8_t UsbStatusToBios(int reg) {
  return static_cast<std::uint8_t>(((reg & 0x38) | 0xC0) ^ 0x48);
}

std::uint8_t OpenErrnoToStatus(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return printer_status::kTimeOut;
    default: return kIoErrorNotSelected;
  }
}

std::uint8_t WriteErrnoToStatus(int err) {
  switch (err) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kPaperOut;
    case EAGAIN:
    case ETIMEDOUT: return printer_status::kTimeOut;
    default: return kIoErrorNotSelected;
  }
}

std::uint8_t CupsStateToBios(const CupsQueueState& queue) {
  // Tested first because an unanswered queue may still hold the defaults, idle and accepting,
  // which would come out as ready.
  if (!queue.answered) return printer_status::kTimeOut;
  // Paper goes before the stopped test, so a queue stopped with media-empty-error answers 0x30,
  // not 0x08.
  if (AnyReason(queue, {"media-empty", "media-needed"})) return kPaperOut;
  if (queue.printer_state == 5 || !queue.accepting ||
      AnyReason(queue,
                {"paused", "offline", "stopped", "shutdown", "moving-to-paused", "hold-new-jobs"}))
    return kIoErrorNotSelected;
  if (AnyErrorReason(queue)) return kIoErrorSelected;
  return printer_status::kReady;
}

std::string DescribeCupsState(const std::string& queue_name, const CupsQueueState& queue) {
  const std::string name = "queue " + queue_name;
  const std::string reasons = ReasonList(queue);
  std::string text;
  if (queue.printer_state == 5 || AnyReason(queue, {"paused"}))
    text = name + " is paused";
  else if (!queue.accepting)
    text = name + " rejects jobs";
  else if (AnyReason(queue, {"hold-new-jobs"}))
    text = name + " holds new jobs";
  else if (queue.printer_state == 4)
    text = name + " is printing";
  else
    text = name + " is idle";
  // State 5, not accepting, with media-empty-error gives "queue office is paused and rejects jobs
  // (media-empty-error)".
  if (queue.printer_state == 5 && !queue.accepting) text += " and rejects jobs";
  if (!reasons.empty()) text += " (" + reasons + ")";
  return text;
}

}  // namespace vemo
