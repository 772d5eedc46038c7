// The file and device printers on real files, the device's driver calls
// faked, and the choice of backend from VEMO_PRINTER.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/printer/device_printer.h"
#include "platform/printer/file_printer.h"
#include "platform/printer/printer_from_environment.h"
#include "platform/printer/status_mapping.h"
#include "support/as_other_user.h"
#include "support/case_table.h"
#include "support/temp_files.h"
#ifdef VEMO_HAVE_CUPS
#include "platform/printer/cups_printer.h"
#endif

namespace vemo {
namespace {

TEST(FilePrinter, AppendsEveryByteAndIsReadyWhenThePathOpens) {
  TempDir dir;
  const std::string path = dir / "page.txt";
  { std::ofstream(path) << "before\n"; }
  FilePrinter printer(path);
  EXPECT_EQ(printer.Status(), 0x90);
  for (const char c : std::string("ab\r\n\f\x80"))
    EXPECT_EQ(printer.SendByte(static_cast<std::uint8_t>(c)), 0x90);
  printer.EndOfPage();
  EXPECT_EQ(ReadBytes(path), "before\nab\r\n\f\x80");
}

TEST(FilePrinter, FailuresGiveTheirStatus) {
  TempDir dir;
  EXPECT_EQ(FilePrinter(dir / "no-such-dir/page.txt").Status(), 0x01);
  EXPECT_EQ(FilePrinter(dir / "").Status(), 0x08);  // a directory
  FilePrinter full("/dev/full");
  EXPECT_EQ(full.Status(), 0x90);
  EXPECT_EQ(full.SendByte('x'), 0x30);  // ENOSPC: out of paper
}

// A FIFO read by the test itself. SIGPIPE is ignored, as the program ignores
// it for its whole run, so a write with no reader fails with EPIPE.
class PrinterFifo {
 public:
  PrinterFifo() : path_(dir_ / "printer.fifo") {
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
  }
  ~PrinterFifo() { StopReading(); }
  const std::string& path() const { return path_; }
  void StartReading() { reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK); }
  void StopReading() {
    if (reader_ >= 0) close(reader_);
    reader_ = -1;
  }
  // Makes the FIFO hold as little as the system allows (one page).
  void MakeSmall() { fcntl(reader_, F_SETPIPE_SZ, 4096); }
  std::string Read() {
    std::string bytes;
    char buffer[8192];
    for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

 private:
  TempDir dir_;
  std::string path_;
  int reader_ = -1;
};

TEST(FilePrinter, AFifoNobodyReadsIsBusyAtOnce) {
  PrinterFifo fifo;
  FilePrinter printer(fifo.path());
  EXPECT_EQ(printer.Status(), 0x10);       // not ready: the error window, no hang
  EXPECT_EQ(printer.SendByte('x'), 0x01);  // a byte that cannot go is a failure
  fifo.StartReading();
  EXPECT_EQ(printer.Status(), 0x90);
  EXPECT_EQ(printer.SendByte('x'), 0x90);
  EXPECT_EQ(fifo.Read(), "x");
}

TEST(FilePrinter, AReaderThatGoesAwayIsAnIoErrorUntilANewOneComes) {
  PrinterFifo fifo;
  fifo.StartReading();
  FilePrinter printer(fifo.path());
  ASSERT_EQ(printer.Status(), 0x90);
  EXPECT_EQ(printer.SendByte('a'), 0x90);
  EXPECT_EQ(fifo.Read(), "a");
  fifo.StopReading();
  EXPECT_EQ(printer.SendByte('b'), 0x08);  // EPIPE: error 57, and the program lives on
  EXPECT_EQ(printer.SendByte('b'), 0x08);
  fifo.StartReading();
  EXPECT_EQ(printer.SendByte('b'), 0x90);
  printer.EndOfPage();
  EXPECT_EQ(fifo.Read(), "b");
}

TEST(FilePrinter, AReaderThatStopsReadingTimesOutEachByte) {
  PrinterFifo fifo;
  fifo.StartReading();
  fifo.MakeSmall();
  FilePrinter printer(fifo.path(), 20);
  ASSERT_EQ(printer.Status(), 0x90);
  std::size_t sent = 0;
  std::uint8_t status = 0x90;
  while (status == 0x90 && sent < 1000000) {
    status = printer.SendByte('p');
    if (status == 0x90) ++sent;
  }
  EXPECT_EQ(status, 0x01);  // the FIFO is full and nobody reads: a time-out
  EXPECT_EQ(fifo.Read().size(), sent);
  EXPECT_EQ(printer.SendByte('q'), 0x90);  // read, so there is room again
}

// The reason beside the byte names the path and the system's own words.
TEST(FilePrinter, TheStatusReasonSaysWhy) {
  TempDir dir;
  const std::string missing = dir / "no-such-dir/page.txt";
  const std::string directory = dir / "";
  const std::pair<std::string, std::string> cases[] = {
      {dir / "page.txt", "file:" + std::string(dir / "page.txt") + " opens for appending"},
      {missing, "cannot open file:" + missing + ": No such file or directory"},
      {directory, "cannot open file:" + directory + ": Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    FilePrinter printer(path);
    EXPECT_EQ(printer.StatusReason(), "") << "before the first status";
    printer.Status();
    EXPECT_EQ(printer.StatusReason(), reason);
  }
}

// In a directory shared by all users, the printer file under another user's
// link or file is not written: the page would go wherever they steer it, or
// into a file they read. Links and files of the user or of the directory's
// owner are written through; the file is never created at a link's far end.
TEST(FilePrinter, OnlyTrustedLinksAndFilesInASharedDirectoryAreWritten) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs root to own files as another user";
  TempDir dir;
  const std::string shared = dir / "shared";
  const std::string home = dir / "home";
  const std::string page = shared + "/print.txt";
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);  // like /tmp, owned by root
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
  const auto link_of = [](const std::string& target, const std::string& link, unsigned owner) {
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(lchown(link.c_str(), owner, owner), 0);
  };
  const auto file_of = [](const std::string& path, unsigned owner) {
    WriteBytes(path, "old\n");
    EXPECT_EQ(chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(chmod(path.c_str(), 0666), 0);
  };
  const unsigned kRoot = 0;
  int fifo_reader = -1;
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string path;                     // VEMO_PRINTER's file
    bool as_nobody;                       // else as root
    std::uint8_t status;                  // what F3's check sees
    std::string written;                  // the file the page would reach, or none
    std::optional<std::string> contents;  // its bytes after, nothing: it must not exist
  };
  const std::string notes = home + "/notes";
  const Case cases[] = {
      {"another user's link to a file",
       [&] {
         file_of(notes, kNobody);
         link_of(notes, page, kNobody);
       },
       page, false, 0x08, notes, "old\n"},
      {"another user's link to no file yet", [&] { link_of(home + "/new", page, kNobody); }, page,
       false, 0x08, home + "/new", std::nullopt},
      {"another user's link to a directory on the way",
       [&] {
         file_of(notes, kRoot);
         link_of(home, shared + "/to-home", kNobody);
       },
       shared + "/to-home/notes", false, 0x08, notes, "old\n"},
      {"another user's file open to all", [&] { file_of(page, kNobody); }, page, false, 0x08, page,
       "old\n"},
      {"another user's FIFO, read by them",
       [&] {
         ASSERT_EQ(mkfifo(page.c_str(), 0666), 0);
         ASSERT_EQ(chown(page.c_str(), kNobody, kNobody), 0);
         fifo_reader = open(page.c_str(), O_RDONLY | O_NONBLOCK);
       },
       page, false, 0x08, "", std::nullopt},
      {"the user's own link",
       [&] {
         file_of(notes, kNobody);
         link_of(notes, page, kNobody);
       },
       page, true, 0x90, notes, "old\np"},
      {"the directory owner's link",
       [&] {
         file_of(notes, kNobody);
         link_of(notes, page, kRoot);
       },
       page, true, 0x90, notes, "old\np"},
      {"the directory owner's file", [&] { file_of(page, kRoot); }, page, true, 0x90, page,
       "old\np"},
      {"a new file", [] {}, page, true, 0x90, page, "p"},
      {"the user's own link to no file yet", [&] { link_of(home + "/new", page, kNobody); }, page,
       true, 0x01, home + "/new", std::nullopt},
  };
  ForEachCase(cases, [&](const Case& c) {
    std::filesystem::remove(page);
    std::filesystem::remove(shared + "/to-home");
    std::filesystem::remove(notes);
    std::filesystem::remove(home + "/new");
    c.plant();
    const auto print = [&c]() -> std::string {
      FilePrinter printer(c.path);
      const std::uint8_t status = printer.Status();
      if (status != c.status)
        return "status " + std::to_string(status) + ": " + printer.StatusReason();
      const std::uint8_t sent = printer.SendByte('p');
      printer.EndOfPage();
      if (sent != (c.status == 0x90 ? 0x90 : c.status))
        return "the byte got status " + std::to_string(sent);
      if (c.status == 0x08 && printer.StatusReason().find("belongs to nobody") == std::string::npos)
        return "the reason does not name the owner: " + printer.StatusReason();
      return {};
    };
    EXPECT_EQ(c.as_nobody ? RunAsNobody(print) : print(), "");
    if (fifo_reader >= 0) {
      char got[16];
      EXPECT_LE(read(fifo_reader, got, sizeof got), 0) << "the FIFO got a byte";
      close(fifo_reader);
      fifo_reader = -1;
    }
    if (c.written.empty()) return;
    if (c.contents)
      EXPECT_EQ(ReadBytes(c.written), *c.contents);
    else
      EXPECT_FALSE(std::filesystem::exists(c.written));
  });
}

// Driver calls that answer from scripts; writes go to the real file.
struct FakeDriver {
  std::deque<int> registers;     // LPGETSTATUS answers, the last one repeats
  std::deque<int> write_errors;  // errno per write, 0 for success
  int aborts = 0;
  LpCalls Calls() {
    return {
        [this](int, int* reg) {
          if (registers.empty()) return errno = ENOTTY, -1;
          *reg = registers.front();
          if (registers.size() > 1) registers.pop_front();
          return 0;
        },
        [this](int) { return ++aborts, 0; },
        [this](int fd, std::uint8_t byte) -> ssize_t {
          const int err = write_errors.empty() ? 0 : write_errors.front();
          if (!write_errors.empty()) write_errors.pop_front();
          if (err != 0) return errno = err, -1;
          return ::write(fd, &byte, 1);
        },
    };
  }
};

TEST(DevicePrinter, StatusIsTheRegisterInTheBiosLayout) {
  TempDir dir;
  const std::string path = dir / "lp0";
  std::ofstream(path).close();
  const std::pair<int, int> cases[] = {{0xDF, 0x90}, {0x78, 0x30}, {0xC8, 0x80}, {0xD0, 0x98}};
  for (const auto& [reg, bios] : cases) {
    FakeDriver driver;
    driver.registers = {reg};
    DevicePrinter printer(path, driver.Calls(), 0);
    EXPECT_EQ(printer.Status(), bios) << std::hex << reg;
    EXPECT_EQ(driver.aborts, 1) << "LPABORT is set on every open";
  }
  FakeDriver silent;  // not an lp device: the ioctl fails
  EXPECT_EQ(DevicePrinter(path, silent.Calls(), 0).Status(), 0x01);
  EXPECT_EQ(DevicePrinter(dir / "missing", silent.Calls(), 0).Status(), 0x01);
}

TEST(DevicePrinter, TheStatusReasonSaysWhy) {
  TempDir dir;
  const std::string path = dir / "lp0";
  std::ofstream(path).close();
  const std::string missing = dir / "missing";
  FakeDriver answering;
  answering.registers = {0x78};
  FakeDriver silent;  // ENOTTY, as from a file that is no printer
  struct Case {
    std::string path;
    FakeDriver* driver;
    std::string reason;
  };
  const Case cases[] = {
      {path, &answering, "the lp driver reports status register 0x78"},
      {path, &silent,
       "device:" + path + " answers no printer status: Inappropriate ioctl for device"},
      {missing, &silent, "cannot open device:" + missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    DevicePrinter printer(c.path, c.driver->Calls(), 0);
    printer.Status();
    EXPECT_EQ(printer.StatusReason(), c.reason);
  }
}

TEST(DevicePrinter, WriteErrorsBecomeTheirStatus) {
  TempDir dir;
  const std::string path = dir / "lp0";
  struct Case {
    const char* name;
    int err;
    int reg_after;  // the register read again after the failure
    int status;
  };
  const Case cases[] = {
      {"paper out", ENOSPC, 0xDF, 0x30},
      {"off line", EIO, 0xC8, 0x08},
      {"error with paper out showing", EIO, 0x78, 0x38},
      {"busy past the wait", EAGAIN, 0x58, 0x01},
      {"anything else", EBADF, 0xDF, 0x08},
  };
  ForEachCase(cases, [&](const Case& c) {
    std::ofstream(path, std::ios::trunc).close();
    FakeDriver driver;
    driver.registers = {0xDF, c.reg_after};
    driver.write_errors = {0, c.err};
    DevicePrinter printer(path, driver.Calls(), 0);
    ASSERT_EQ(printer.Status(), 0x90);
    EXPECT_EQ(printer.SendByte('A'), 0x90);
    EXPECT_EQ(printer.SendByte('B'), c.status);
    printer.EndOfPage();
    EXPECT_EQ(ReadBytes(path), "A");
  });
}

TEST(DevicePrinter, ABusyPrinterIsWaitedForBeforeItTimesOut) {
  TempDir dir;
  const std::string path = dir / "lp0";
  std::ofstream(path).close();
  FakeDriver driver;
  driver.registers = {0xDF};
  driver.write_errors = {EAGAIN, EAGAIN, EINTR, 0};
  DevicePrinter printer(path, driver.Calls(), DevicePrinter::kBusyTimeoutMs);
  ASSERT_EQ(printer.Status(), 0x90);
  EXPECT_EQ(printer.SendByte('Z'), 0x90);
  printer.EndOfPage();
  EXPECT_EQ(ReadBytes(path), "Z");
}

// What only the fault hook makes happen here, where the tests run as root
// and every open succeeds: a printer file or device that may not be
// opened, a check of the file that cannot be made, a driver that does not
// answer. Each is a printer that is not ready, its reason beside the
// status; a file that failed so takes no byte either.
TEST(PrinterFaults, AFailedCallIsAStatusThatIsNotReadyAndItsReason) {
  TempDir dir;
  const std::string page = dir / "page.txt";
  const std::string device = dir / "lp0";
  struct Case {
    const char* call;
    int error;
    bool on_device;
    std::uint8_t status;
    std::string reason;
  };
  const Case cases[] = {
      {"open", EACCES, false, 0x08, "cannot open file:" + page + ": Permission denied"},
      {"fstat", EIO, false, 0x08,
       "cannot open file:" + page + ": cannot check the symbolic links on the way to page.txt in " +
           dir.path() + ": Input/output error"},
      {"open", EACCES, true, 0x08, "cannot open device:" + device + ": Permission denied"},
      {"ioctl", EIO, true, 0x01,
       "device:" + device + " answers no printer status: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.on_device ? " on the device" : " on the file"));
    WriteBytes(page, "");
    WriteBytes(device, "");
    const FaultHook fault = [&c](std::string_view call) { return call == c.call ? c.error : 0; };
    FakeDriver driver;
    driver.registers = {0xDF};
    std::unique_ptr<PrinterPort> printer;
    if (c.on_device)
      printer = std::make_unique<DevicePrinter>(device, driver.Calls(), 0, fault);
    else
      printer = std::make_unique<FilePrinter>(page, FilePrinter::kBusyTimeoutMs, fault);
    EXPECT_EQ(printer->Status(), c.status);
    EXPECT_EQ(printer->StatusReason(), c.reason);
    if (c.on_device) continue;  // open: the driver's silence is the status alone
    EXPECT_EQ(printer->SendByte('x'), c.status) << "a byte sent all the same";
    printer->EndOfPage();
    EXPECT_EQ(ReadBytes(page), "");
  }
}

// The bytes of a page may be refused only when the file closes (a
// network file system, a quota): the page failed, it is not reported as
// printed; the next page that closes well is a good one again.
TEST(PrinterFaults, AFileThatFailsToCloseFailsThePage) {
  TempDir dir;
  const std::string page = dir / "page.txt";
  int close_error = EIO;
  FilePrinter printer(page, FilePrinter::kBusyTimeoutMs, [&close_error](std::string_view call) {
    return call == "close" ? close_error : 0;
  });
  ASSERT_EQ(printer.Status(), printer_status::kReady);
  ASSERT_EQ(printer.SendByte('x'), printer_status::kReady);
  printer.EndOfPage();
  EXPECT_EQ(printer.PageStatus(), WriteErrnoToStatus(EIO));
  EXPECT_EQ(printer.StatusReason(), "file:" + page + " did not take the page: Input/output error");
  close_error = 0;
  ASSERT_EQ(printer.Status(), printer_status::kReady);
  ASSERT_EQ(printer.SendByte('y'), printer_status::kReady);
  printer.EndOfPage();
  EXPECT_EQ(printer.PageStatus(), printer_status::kReady);
}

TEST(PrinterSetting, EveryFormAndEveryMalformedValue) {
  using Kind = PrinterSetting::Kind;
  struct Case {
    const char* value;
    PrinterSetting setting;
  };
  const Case cases[] = {
      {nullptr, {Kind::kAuto, ""}},
      {"", {Kind::kAuto, ""}},  // empty counts as unset
      {"none", {Kind::kNone, ""}},
      {"cups", {Kind::kCups, ""}},
      {"cups:office_2", {Kind::kCups, "office_2"}},
      {"cups-raw:dotmatrix", {Kind::kCupsRaw, "dotmatrix"}},
      {"file:/tmp/page.txt", {Kind::kFile, "/tmp/page.txt"}},
      {"file:relative name; rm -rf x", {Kind::kFile, "relative name; rm -rf x"}},
      {"device:/dev/usb/lp0", {Kind::kDevice, "/dev/usb/lp0"}},
      {"file:", {Kind::kNone, ""}},
      {"device:", {Kind::kNone, ""}},
      {"cups:", {Kind::kNone, ""}},
      {"cups:a b", {Kind::kNone, ""}},
      {"cups:../x", {Kind::kNone, ""}},
      {"cups:q#1", {Kind::kNone, ""}},
      {"cups-raw", {Kind::kNone, ""}},
      {"cups-raw:", {Kind::kNone, ""}},
      {"cups-raw:a/b", {Kind::kNone, ""}},
      {"CUPS", {Kind::kNone, ""}},
      {"lpt1", {Kind::kNone, ""}},
      {"/dev/lp0", {Kind::kNone, ""}},
  };
  for (const Case& c : cases) {
    const PrinterSetting got = ParsePrinterSetting(c.value);
    EXPECT_TRUE(got == c.setting) << (c.value ? c.value : "(unset)") << " gave kind "
                                  << static_cast<int>(got.kind) << " '" << got.argument << "'";
  }
}

TEST(PrinterSetting, TheFactoryBuildsTheNamedBackend) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  ::setenv("VEMO_PRINTER", ("file:" + path).c_str(), 1);
  auto printer = MakePrinterFromEnvironment();
  EXPECT_EQ(printer->Status(), 0x90);
  EXPECT_EQ(printer->SendByte('q'), 0x90);
  printer->EndOfPage();
  EXPECT_EQ(ReadBytes(path), "q");
  ::setenv("VEMO_PRINTER", "bogus:thing", 1);
  EXPECT_EQ(MakePrinterFromEnvironment()->Status(), 0x01);
  ::unsetenv("VEMO_PRINTER");
}

#ifdef VEMO_HAVE_CUPS
TEST(CupsPrinter, WithoutTheLibraryThereIsNoAnswer) {
  CupsPrinter printer("office", [] { return static_cast<const CupsLibrary*>(nullptr); });
  EXPECT_EQ(printer.Status(), 0x01);
  EXPECT_EQ(printer.SendByte('x'), 0x01);
  printer.EndOfPage();
  EXPECT_EQ(printer.StatusReason(), "libcups.so.2 cannot be loaded");
  EXPECT_EQ(
      CupsPrinter::DefaultDestination([] { return static_cast<const CupsLibrary*>(nullptr); }), "");
}
#endif

}  // namespace
}  // namespace vemo
