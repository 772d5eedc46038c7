// A printer that appends the page bytes to a file. It is ready when the
// file opens for append; a failed write reports the status its errno maps
// to (a file over its size limit or a full disk is out of paper).
#pragma once

#include <string>

#include "platform/printer_port.h"

namespace vemo {

class FilePrinter final : public PrinterPort {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  std::uint8_t Status() override;
  std::uint8_t SendByte(std::uint8_t byte) override;
  void EndOfPage() override;
  std::string StatusReason() const override { return reason_; }

 private:
  // Opens the file afresh; returns the status of the attempt.
  std::uint8_t Open();
  void Close();

  std::string path_;
  int fd_ = -1;
  std::string reason_;
};

}  // namespace vemo
