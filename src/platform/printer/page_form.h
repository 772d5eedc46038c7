// How the page goes to a CUPS queue. A queue that converts text (a
// driverless printer's everywhere queue, a queue with a driver) or a printer
// that takes text itself gets the page as text/plain in UTF-8; a queue that
// passes bytes through to a line printer gets the code page 437 bytes as they
// are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo {

enum class PageForm {
  kRaw,      // the page's bytes unchanged, application/vnd.cups-raw
  kText,     // the page in UTF-8 as text/plain
  kNothing,  // no form the queue and its printer can print
};

// What a queue says of itself, and of the printer behind it where that is
// asked too.
struct QueueFormats {
  std::vector<std::string> queue;   // the queue's document-format-supported
  bool passes_through = false;      // a queue without a driver: no filter runs
  bool device_is_ipp = false;       // its device is an IPP printer
  bool device_answered = false;     // that printer gave its formats
  std::vector<std::string> device;  // the printer's document-format-supported
};

// The form for the page. A pass-through queue sends the page unchanged, so
// an IPP printer behind it decides; `force_raw` is the user's word that the
// queue leads to a code page 437 line printer.
PageForm ChoosePageForm(const QueueFormats& formats, bool force_raw);

// The MIME type of a form.
const char* PageFormType(PageForm form);

// The page's code page 437 bytes as UTF-8 through the program's own table,
// with CR, LF and FF kept as the controls they are.
std::string Cp437PageToUtf8(std::string_view page);

// The job options that keep 80 columns and 19 lines on one A4 or Letter
// sheet when a queue turns text into pages: 12 characters per inch make 480
// points of text, which fits inside half-inch margins on both sizes.
struct JobOption {
  const char* name;
  const char* value;
};
const std::vector<JobOption>& TextPageOptions();

}  // namespace vemo
