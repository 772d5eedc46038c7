// The CUPS backend's job logic against a fake libcups handed in through its
// loader: the form each kind of queue gets, a page that survives a failed
// write, and every answer that makes a page a failed one.
#include "platform/printer/cups_printer.h"

#include <gtest/gtest.h>

#include "fake_cups.h"
#include "platform/printer/page_form.h"
#include "support/case_table.h"

namespace vemo {
namespace {

// Lines of a page in code page 437: e-acute, pound, a frame piece, sharp s.
const std::string kPage =
    "   Vemo  List\r\n\r\n 1. caf\x82 \x9C"
    "5\r\n 2. \xC4\xC4\xC4 Stra\xE1"
    "e\r\n\f\r\n";
// What kPage becomes in the text form. It stops at the form feed, while kPage has one more line
// end after it. The literals are split where a hex digit such as 5 or e follows an escape, because
// a hex escape would otherwise swallow that digit.
const std::string kPageUtf8 =
    "   Vemo  List\r\n\r\n 1. caf\xC3\xA9 \xC2\xA3"
    "5\r\n 2. \xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"
    " Stra\xC3\x9F"
    "e\r\n\f";

// Sends `page` as the print command does: a line whose byte fails is sent
// again from its first character, up to five times.
void PrintPage(CupsPrinter& printer, const std::string& page) {
  std::size_t start = 0;
  while (start < page.size()) {
    // The page must end in a line feed. With none left to find, npos + 1 wraps to 0 and the loop
    // would go back to the start of the page.
    const std::size_t end = page.find('\n', start) + 1;
    for (int attempt = 0; attempt < 5; ++attempt) {
      bool through = true;
      // Any answer but 0x90 ends the attempt at that byte, and the next attempt starts again at
      // the first character of the line. Earlier lines are not sent again.
      for (std::size_t i = start; i < end && through; ++i)
        through = printer.SendByte(static_cast<std::uint8_t>(page[i])) == 0x90;
      if (through) break;
    }
    // Moves on even when all five attempts failed, so the page's fate has to be read from
    // PageStatus afterwards.
    start = end;
  }
  printer.EndOfPage();
}

// The printer reaches libcups only through LoadFakeCups, whose state outlives a single printer.
// That is why each test calls ResetFake before it makes one.
CupsPrinter FakePrinter(CupsPrinter::Form form = CupsPrinter::Form::kAsTheQueueTakes) {
  return CupsPrinter("office", LoadFakeCups, form);
}

// The queue's own list does not settle the form: the same text_queue gives kText, kRaw or
// kNothing, depending on whether the queue passes pages through and on what the printer behind it
// says it takes.
TEST(PageForm, EachKindOfQueueGetsAFormItPrints) {
  const std::vector<std::string> text_queue = {"application/octet-stream", "text/plain"};
  const std::vector<std::string> raw_queue = {"application/octet-stream",
                                              "application/vnd.cups-raw"};
  const std::vector<std::string> pdf_printer = {"application/octet-stream", "application/pdf"};
  const std::vector<std::string> text_printer = {"application/octet-stream", "text/plain"};
  struct Case {
    const char* name;
    QueueFormats formats;
    // Overrides what the queue would get by itself: the last row has the same formats as the
    // first, yet ends as kRaw instead of kText.
    bool force_raw;
    PageForm form;
  } cases[] = {
      {"a queue with a driver", {text_queue, false, true, false, {}}, false, PageForm::kText},
      {"a raw-only queue", {raw_queue, false, false, false, {}}, false, PageForm::kRaw},
      {"a queue that takes neither",
       {{"application/pdf"}, false, false, false, {}},
       false,
       PageForm::kNothing},
      {"pass-through to a line printer",
       {text_queue, true, false, false, {}},
       false,
       PageForm::kRaw},
      {"pass-through to a driverless printer",
       {text_queue, true, true, true, pdf_printer},
       false,
       PageForm::kNothing},
      {"pass-through to a text printer",
       {text_queue, true, true, true, text_printer},
       false,
       PageForm::kText},
      {"pass-through to a silent IPP printer",
       {text_queue, true, true, false, {}},
       false,
       PageForm::kNothing},
      {"cups-raw on a queue with a driver",
       {text_queue, false, true, false, {}},
       true,
       PageForm::kRaw},
  };
  ForEachCase(cases,
              [](const Case& c) { EXPECT_EQ(ChoosePageForm(c.formats, c.force_raw), c.form); });
}

TEST(PageForm, TheTextFormIsUtf8ThroughTheCodePageWithLineControlsKept) {
  // Only carriage return, line feed and form feed stay controls here. The other low bytes turn
  // into their code page 437 glyphs: 0x01 becomes a smiling face and 0x09, a tab elsewhere,
  // becomes a circle.
  EXPECT_EQ(Cp437PageToUtf8("a\r\n\f\x82\x9C\xC4\xE1\xB0\x01\x09"),
            "a\r\n\f\xC3\xA9\xC2\xA3\xE2\x94\x80\xC3\x9F\xE2\x96\x91\xE2\x98\xBA\xE2\x97\x8B");
}

TEST(CupsPrinter, AQueueThatConvertsTextGetsTheUtf8PageInOneJob) {
  ResetFake();
  CupsPrinter printer = FakePrinter();
  ASSERT_EQ(printer.Status(), 0x90);
  PrintPage(printer, kPage);
  EXPECT_EQ(printer.PageStatus(), 0x90);
  ASSERT_EQ(Fake().jobs.size(), 1u);
  const FakeJob& job = Fake().last_job();
  EXPECT_EQ(job.format, "text/plain");
  // No line end after the form feed: it would start an empty second sheet.
  EXPECT_EQ(job.data, kPageUtf8);
  EXPECT_EQ(job.options.at("cpi"), "12");
  EXPECT_EQ(job.title, CupsPrinter::kJobTitle);
  EXPECT_TRUE(job.finished);
  EXPECT_FALSE(job.cancelled);
  // This queue does its own conversion, so the device behind it must not be asked anything.
  EXPECT_EQ(Fake().device_requests, 0);
}

TEST(CupsPrinter, ARawQueueAndCupsRawGetThePageBytesUnchanged) {
  // Two ways to the same raw job: a queue that lists only raw formats, and a forced raw form on
  // the fake's default queue, which would otherwise get text.
  for (const bool forced : {false, true}) {
    FakeCups& fake = ResetFake();
    if (!forced) fake.formats = {"application/octet-stream", "application/vnd.cups-raw"};
    CupsPrinter printer =
        FakePrinter(forced ? CupsPrinter::Form::kAlwaysRaw : CupsPrinter::Form::kAsTheQueueTakes);
    ASSERT_EQ(printer.Status(), 0x90);
    PrintPage(printer, kPage);
    EXPECT_EQ(printer.PageStatus(), 0x90);
    EXPECT_EQ(fake.last_job().format, "application/vnd.cups-raw") << forced;
    // Compared with kPage itself, so the code page bytes and the line end after the form feed must
    // both arrive, unlike in the text form.
    EXPECT_EQ(fake.last_job().data, kPage) << forced;
    EXPECT_TRUE(fake.last_job().options.empty()) << forced;
  }
}

// The job lost to a failed write is cancelled; the new one must still hold
// the whole page, the lines the lost job had taken included.
TEST(CupsPrinter, AWriteThatFailsMidPageLeavesTheNewJobTheWholePage) {
  for (const bool text : {true, false}) {
    FakeCups& fake = ResetFake();
    if (!text) fake.formats = {"application/vnd.cups-raw"};
    fake.fail_write_number = 3;  // the third line
    CupsPrinter printer = FakePrinter();
    ASSERT_EQ(printer.Status(), 0x90);
    // PrintPage repeats only the third line after the failure, so the first two lines in the
    // second job can come only from what the printer object kept.
    PrintPage(printer, kPage);
    EXPECT_EQ(printer.PageStatus(), 0x90);
    ASSERT_EQ(fake.jobs.size(), 2u);
    EXPECT_TRUE(fake.jobs[0].cancelled);
    EXPECT_FALSE(fake.jobs[1].cancelled);
    EXPECT_EQ(fake.jobs[1].data, text ? kPageUtf8 : kPage) << "text form " << text;
  }
}

TEST(CupsPrinter, ARefusedFinishIsAFailedPageAndItsJobIsCancelled) {
  FakeCups& fake = ResetFake();
  // Every write succeeds and the refusal comes only when the document is finished, so the failure
  // has to reach the caller through PageStatus, not SendByte.
  fake.finish_status = IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED;
  CupsPrinter printer = FakePrinter();
  ASSERT_EQ(printer.Status(), 0x90);
  PrintPage(printer, kPage);
  EXPECT_NE(printer.PageStatus(), 0x90);
  EXPECT_TRUE(fake.last_job().cancelled);
  EXPECT_EQ(printer.StatusReason(), "queue office refused the page: refused");
}

// The job's first state after the page: on its way, or a failed page whose
// job is cancelled so that it blocks nothing.
TEST(CupsPrinter, TheJobsFirstStateDecidesThePage) {
  struct Case {
    const char* name;
    std::vector<int> job_states;
    // Matters for a job that stays pending: with the queue processing, the job is waiting its turn
    // and the page counts as good (0x90); with the queue idle, nothing is moving it and the page
    // fails with 0x01.
    std::vector<int> queue_states_later;
    std::uint8_t page_status;
  } cases[] = {
      {"processing", {IPP_JSTATE_PROCESSING}, {}, 0x90},
      {"completed", {IPP_JSTATE_COMPLETED}, {}, 0x90},
      {"pending, then processing", {IPP_JSTATE_PENDING, IPP_JSTATE_PROCESSING}, {}, 0x90},
      {"held", {IPP_JSTATE_HELD}, {}, 0x08},
      {"stopped", {IPP_JSTATE_STOPPED}, {}, 0x08},
      {"aborted", {IPP_JSTATE_ABORTED}, {}, 0x08},
      {"canceled", {IPP_JSTATE_CANCELED}, {}, 0x08},
      {"pending behind another job", {IPP_JSTATE_PENDING}, {IPP_PSTATE_PROCESSING}, 0x90},
      {"pending on an idle queue", {IPP_JSTATE_PENDING}, {IPP_PSTATE_IDLE}, 0x01},
  };
  ForEachCase(cases, [&](const Case& c) {
    FakeCups& fake = ResetFake();
    fake.job_states = c.job_states;
    fake.printer_states_later = c.queue_states_later;
    CupsPrinter printer = FakePrinter();
    // Keeps the rows whose job never leaves the pending state short.
    printer.set_first_state_wait_ms(100);
    ASSERT_EQ(printer.Status(), 0x90);
    PrintPage(printer, kPage);
    EXPECT_EQ(printer.PageStatus(), c.page_status);
    ASSERT_EQ(fake.jobs.size(), 1u);
    // Cancellation and failure go together in both directions: a good page's job must be left
    // alone, and a failed page's job must not stay in the queue.
    EXPECT_EQ(fake.last_job().cancelled, c.page_status != 0x90);
  });
}

TEST(CupsPrinter, APassThroughQueueAsksThePrinterBehindIt) {
  struct Case {
    const char* name;
    std::string device_uri;
    bool answers;
    std::vector<std::string> device_formats;
    // Both the printer that takes only PDF and the one that does not answer give 0x18, before any
    // job exists. The socket device gets the raw form although it lists no formats.
    std::uint8_t status;
    const char* format;  // of the job, or nullptr for none
  } cases[] = {
      {"a driverless printer", "ipp://p/ipp/print", true, {"application/pdf"}, 0x18, nullptr},
      {"a text printer", "ipps://p/ipp/print", true, {"text/plain"}, 0x90, "text/plain"},
      {"a printer that does not answer", "ipp://p/ipp/print", false, {}, 0x18, nullptr},
      {"a socket device", "socket://p:9100", true, {}, 0x90, "application/vnd.cups-raw"},
  };
  ForEachCase(cases, [&](const Case& c) {
    FakeCups& fake = ResetFake();
    // Makes the fake queue a pass-through one, so the device URI and the device's own formats come
    // into play.
    fake.make_and_model = "Local Raw Printer";
    fake.device_uri = c.device_uri;
    fake.device_answers = c.answers;
    fake.device_formats = c.device_formats;
    CupsPrinter printer = FakePrinter();
    EXPECT_EQ(printer.Status(), c.status);
    if (c.format == nullptr) {
      EXPECT_NE(printer.StatusReason().find("passes the page unchanged"), std::string::npos)
          << printer.StatusReason();
      // Leaves only this case's lambda; the remaining rows still run.
      return;
    }
    PrintPage(printer, kPage);
    EXPECT_EQ(fake.last_job().format, c.format);
  });
}

TEST(CupsPrinter, TheLastPageFateNamesTheNewestJobOfThisProgram) {
  FakeCups& fake = ResetFake();
  CupsPrinter printer = FakePrinter();
  printer.Status();
  EXPECT_EQ(printer.LastPageFate(), "no job of vemo's on queue office");
  // A held job is a failed page, so the printer cancels job 1 itself. That is why the fate below
  // reads canceled and not held.
  fake.job_states = {IPP_JSTATE_HELD};
  PrintPage(printer, kPage);
  // Newer than job 1 but under another title, so it must be passed over when the fate is looked
  // up.
  fake.jobs.push_back({9, "another program's", {}, "text/plain", "x", true, false});
  printer.Status();
  EXPECT_EQ(printer.LastPageFate(), "job 1 on queue office is canceled");
}

TEST(CupsPrinter, NoSchedulerIsNoAnswerAndNoJob) {
  FakeCups& fake = ResetFake();
  fake.scheduler_up = false;
  CupsPrinter printer = FakePrinter();
  // The same 0x01 as for a job stuck on an idle queue; StatusReason tells the two apart.
  EXPECT_EQ(printer.Status(), 0x01);
  EXPECT_EQ(printer.StatusReason(), "cannot reach the CUPS scheduler");
  EXPECT_EQ(printer.PageFormat(), "");
}

}  // namespace
}  // namespace vemo
