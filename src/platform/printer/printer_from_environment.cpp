/*
 * Turns the VEMO_PRINTER text into a printer port. ParsePrinterSetting sorts the text into a kind
 * and an argument, and MakePrinter builds the matching backend from them. For an unset or empty
 * variable MakePrinter returns a port that searches for a printer at its first status check, while
 * ChoosePrinter searches at once and also says in words what was chosen and why. A text that
 * cannot be used leads to NoPrinter, not to an error.
 */
#include "platform/printer/printer_from_environment.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/printer/device_printer.h"
#include "platform/printer/file_printer.h"
#ifdef VEMO_HAVE_CUPS
#include "platform/printer/cups_library.h"
#include "platform/printer/cups_printer.h"
#endif

namespace vemo {

namespace {
constexpr char kDefaultDevice[] = "/dev/lp0";

// CUPS queue names are printable, without blanks, "/" or "#".
bool IsQueueName(std::string_view name) {
  // An empty name is refused here, so "cups:" with nothing after it does not mean the default
  // destination; only "cups" does.
  if (name.empty() || name.size() > 127) return false;
  for (const char c : name) {
    // As unsigned values, bytes of 128 and up fall under the upper limit, so a name with letters
    // outside ASCII is refused.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == '/' || c == '#') return false;
  }
  return true;
}

std::unique_ptr<PrinterPort> MakeCups(std::string queue, bool raw) {
#ifdef VEMO_HAVE_CUPS
  // An empty queue stands for the default destination. The null loader is the constructor's own
  // default, spelled out because the form comes after it.
  return std::make_unique<CupsPrinter>(
      std::move(queue), nullptr,
      raw ? CupsPrinter::Form::kAlwaysRaw : CupsPrinter::Form::kAsTheQueueTakes);
#else
  (void)queue;
  (void)raw;
  return std::make_unique<NoPrinter>();
#endif
}

// The unset (or empty) variable's choice: the CUPS default destination when
// there is one, else /dev/lp0 when it exists, else none; `setting` is how
// the reason names the variable.
PrinterChoice ChooseAutomatically(std::string_view setting = "VEMO_PRINTER is unset") {
#ifdef VEMO_HAVE_CUPS
  // The name found serves only the description. The printer gets an empty name, so it looks the
  // default up at each status check and follows a change of it, hence "now" in the text.
  if (const std::string queue = CupsPrinter::DefaultDestination(); !queue.empty()) {
    return {std::make_unique<CupsPrinter>(std::string()),
            "the CUPS default destination (now " + queue + ")",
            std::string(setting) + " and CUPS names a default destination"};
  }
  // DefaultDestination returns an empty name in both cases, so the library is asked for once more
  // to tell them apart in the reason.
  const std::string no_cups =
      std::string(setting) + (LoadCupsLibrary() == nullptr ? ", libcups.so.2 cannot be loaded"
                                                           : ", CUPS names no default destination");
#else
  const std::string no_cups = std::string(setting) + ", this vemo is built without CUPS";
#endif
  // Tests only that the device exists. One that may not be opened is still chosen, and its status
  // check then reports the failure.
  if (::access(kDefaultDevice, F_OK) == 0) {
    return {std::make_unique<DevicePrinter>(kDefaultDevice),
            std::string("the printer device ") + kDefaultDevice,
            no_cups + " and " + kDefaultDevice + " exists"};
  }
  return {std::make_unique<NoPrinter>(), "no printer",
          no_cups + " and there is no " + kDefaultDevice};
}

// The unset variable's choice, made at the first status check rather than
// at start-up, so that starting the program never loads libcups.
class AutomaticPrinter final : public PrinterPort {
 public:
  // The choice is made once and kept, even when it is NoPrinter: a device that appears later is
  // not noticed by this object. Later calls go straight to the chosen printer.
  std::uint8_t Status() override {
    if (!chosen_) chosen_ = ChooseAutomatically().printer;
    return chosen_->Status();
  }
  std::uint8_t SendByte(std::uint8_t byte) override {
    // Sending does not make the choice, so Status has to come first; until then a byte is answered
    // as timed out, and so is the page status.
    return chosen_ ? chosen_->SendByte(byte) : printer_status::kTimeOut;
  }
  void EndOfPage() override {
    if (chosen_) chosen_->EndOfPage();
  }
  std::uint8_t PageStatus() const override {
    return chosen_ ? chosen_->PageStatus() : printer_status::kTimeOut;
  }
  std::string StatusReason() const override { return chosen_ ? chosen_->StatusReason() : ""; }
  std::string PageFormat() const override { return chosen_ ? chosen_->PageFormat() : ""; }
  std::string LastPageFate() override { return chosen_ ? chosen_->LastPageFate() : ""; }

 private:
  std::unique_ptr<PrinterPort> chosen_;
};
}  // namespace

// Matching is exact and case-sensitive. "cups-raw:lab" gives kCupsRaw with "lab"; "file:" without
// a path and "cups:a/b" match no branch and end as kNone.
PrinterSetting ParsePrinterSetting(const char* value) {
  using Kind = PrinterSetting::Kind;
  // Empty counts as unset, as for every setting of this program.
  if (value == nullptr || *value == '\0') return {Kind::kAuto, {}};
  const std::string_view text = value;
  // Copies the rest into a string of its own, so the setting does not depend on `value` staying
  // alive.
  const auto after = [&text](std::string_view prefix) {
    return std::string(text.substr(prefix.size()));
  };
  if (text == "cups") return {Kind::kCups, {}};
  if (text.starts_with("cups:") && IsQueueName(text.substr(5)))
    return {Kind::kCups, after("cups:")};
  if (text.starts_with("cups-raw:") && IsQueueName(text.substr(9)))
    return {Kind::kCupsRaw, after("cups-raw:")};
  if (text.starts_with("file:") && text.size() > 5) return {Kind::kFile, after("file:")};
  if (text.starts_with("device:") && text.size() > 7) return {Kind::kDevice, after("device:")};
  return {Kind::kNone, {}};
}

// Paths are not checked here: the file and device printers only store them and open them at the
// first status check or byte.
std::unique_ptr<PrinterPort> MakePrinter(const PrinterSetting& setting) {
  using Kind = PrinterSetting::Kind;
  switch (setting.kind) {
    case Kind::kAuto: return std::make_unique<AutomaticPrinter>();
    case Kind::kFile: return std::make_unique<FilePrinter>(setting.argument);
    case Kind::kDevice: return std::make_unique<DevicePrinter>(setting.argument);
    case Kind::kCups: return MakeCups(setting.argument, false);
    case Kind::kCupsRaw: return MakeCups(setting.argument, true);
    case Kind::kNone: break;
  }
  return std::make_unique<NoPrinter>();
}

std::unique_ptr<PrinterPort> MakePrinterFromEnvironment() {
  return MakePrinter(ParsePrinterSetting(std::getenv("VEMO_PRINTER")));
}

// Unlike MakePrinter, this settles the automatic case right away, which may load libcups.
PrinterChoice ChoosePrinter(const char* value) {
  using Kind = PrinterSetting::Kind;
  const PrinterSetting setting = ParsePrinterSetting(value);
  if (setting.kind == Kind::kAuto)
    return value == nullptr ? ChooseAutomatically() : ChooseAutomatically("VEMO_PRINTER is empty");
  // `value` cannot be null here, since null parses as kAuto and has returned above.
  const std::string named = std::string("VEMO_PRINTER=") + value;
  // "no printer" stands unless a case below replaces it, so it also serves a CUPS setting in a
  // build without CUPS.
  PrinterChoice choice{MakePrinter(setting), "no printer", named};
  switch (setting.kind) {
    case Kind::kFile: choice.what = "the file " + setting.argument; break;
    case Kind::kDevice: choice.what = "the printer device " + setting.argument; break;
    case Kind::kCups:
    case Kind::kCupsRaw:
#ifdef VEMO_HAVE_CUPS
      choice.what = setting.argument.empty() ? "the CUPS default destination"
                                             : "the CUPS queue " + setting.argument;
#else
      choice.why += ", but this vemo is built without CUPS";
#endif
      break;
    case Kind::kNone:
      // kNone covers both the word "none" and a text that did not parse; only the second gets the
      // list of accepted forms.
      if (std::string_view(value) != "none")
        choice.why += ": not one of cups, cups:QUEUE, cups-raw:QUEUE, device:PATH, file:PATH, none";
      break;
    case Kind::kAuto: break;
  }
  return choice;
}

}  // namespace vemo
