#include "platform/printer/printer_from_environment.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/printer/device_printer.h"
#include "platform/printer/file_printer.h"
#ifdef VEMO_HAVE_CUPS
#include "platform/printer/cups_printer.h"
#endif

namespace vemo {

namespace {
constexpr char kDefaultDevice[] = "/dev/lp0";

// CUPS queue names are printable, without blanks, "/" or "#".
bool IsQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == '/' || c == '#') return false;
  }
  return true;
}

std::unique_ptr<PrinterPort> MakeCups(std::string queue) {
#ifdef VEMO_HAVE_CUPS
  return std::make_unique<CupsPrinter>(std::move(queue));
#else
  (void)queue;
  return std::make_unique<NoPrinter>();
#endif
}

// The unset variable's choice, made at the first status check rather than
// at start-up, so that starting the program never loads libcups.
class AutomaticPrinter final : public PrinterPort {
 public:
  std::uint8_t Status() override {
    if (!chosen_) chosen_ = Choose();
    return chosen_->Status();
  }
  std::uint8_t SendByte(std::uint8_t byte) override {
    return chosen_ ? chosen_->SendByte(byte) : printer_status::kTimeOut;
  }
  void EndOfPage() override {
    if (chosen_) chosen_->EndOfPage();
  }

 private:
  static std::unique_ptr<PrinterPort> Choose() {
#ifdef VEMO_HAVE_CUPS
    if (CupsPrinter::HasDefaultDestination()) return std::make_unique<CupsPrinter>(std::string());
#endif
    if (::access(kDefaultDevice, F_OK) == 0) return std::make_unique<DevicePrinter>(kDefaultDevice);
    return std::make_unique<NoPrinter>();
  }

  std::unique_ptr<PrinterPort> chosen_;
};
}  // namespace

PrinterSetting ParsePrinterSetting(const char* value) {
  using Kind = PrinterSetting::Kind;
  if (value == nullptr) return {Kind::kAuto, {}};
  const std::string_view text = value;
  const auto after = [&text](std::string_view prefix) {
    return std::string(text.substr(prefix.size()));
  };
  if (text == "cups") return {Kind::kCups, {}};
  if (text.starts_with("cups:") && IsQueueName(text.substr(5)))
    return {Kind::kCups, after("cups:")};
  if (text.starts_with("file:") && text.size() > 5) return {Kind::kFile, after("file:")};
  if (text.starts_with("device:") && text.size() > 7) return {Kind::kDevice, after("device:")};
  return {Kind::kNone, {}};
}

std::unique_ptr<PrinterPort> MakePrinter(const PrinterSetting& setting) {
  using Kind = PrinterSetting::Kind;
  switch (setting.kind) {
    case Kind::kAuto: return std::make_unique<AutomaticPrinter>();
    case Kind::kFile: return std::make_unique<FilePrinter>(setting.argument);
    case Kind::kDevice: return std::make_unique<DevicePrinter>(setting.argument);
    case Kind::kCups: return MakeCups(setting.argument);
    case Kind::kNone: break;
  }
  return std::make_unique<NoPrinter>();
}

std::unique_ptr<PrinterPort> MakePrinterFromEnvironment() {
  return MakePrinter(ParsePrinterSetting(std::getenv("VEMO_PRINTER")));
}

}  // namespace vemo
