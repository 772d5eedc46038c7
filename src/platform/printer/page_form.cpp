#include "platform/printer/page_form.h"

#include <algorithm>

#include "platform/core/cp437.h"
#include "platform/core/utf8.h"

namespace vemo {

namespace {
constexpr char kText[] = "text/plain";
constexpr char kRaw[] = "application/vnd.cups-raw";

bool Lists(const std::vector<std::string>& formats, std::string_view format) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

PageForm ChoosePageForm(const QueueFormats& formats, bool force_raw) {
  if (force_raw) return PageForm::kRaw;
  if (formats.passes_through) {
    // No filter runs, so whatever is sent reaches the printer as it is: an
    // IPP printer refuses a form it does not list (and keeps the refused job
    // pending for ever), any other device is taken to be a line printer.
    if (!formats.device_is_ipp) return PageForm::kRaw;
    if (formats.device_answered && Lists(formats.device, kText)) return PageForm::kText;
    return PageForm::kNothing;
  }
  if (Lists(formats.queue, kText)) return PageForm::kText;
  if (Lists(formats.queue, kRaw) || Lists(formats.queue, "application/octet-stream"))
    return PageForm::kRaw;
  return PageForm::kNothing;
}

const char* PageFormType(PageForm form) { return form == PageForm::kText ? kText : kRaw; }

std::string Cp437PageToUtf8(std::string_view page) {
  std::string out;
  out.reserve(page.size() * 2);
  for (const char c : page) {
    if (c == '\r' || c == '\n' || c == '\f') {
      out += c;
      continue;
    }
    AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(c)), out);
  }
  return out;
}

const std::vector<JobOption>& TextPageOptions() {
  static const std::vector<JobOption> options = {
      {"cpi", "12"},        {"lpi", "6"},       {"page-left", "36"},
      {"page-right", "36"}, {"page-top", "36"}, {"page-bottom", "36"},
  };
  return options;
}

}  // namespace vemo
