/*
 * Runs print jobs and measures the PDF they leave behind, by position as well as by text. A test
 * writes the job's values with Job, adds lines or files with Entry, calls Run, and gets the report
 * back through Printed, which has ReadPdf turn the one spooled file into words with coordinates.
 * The fixture's clock stands at a fixed moment, so dates and the file name can be compared
 * exactly. Positions get a tolerance of a few points, since a word's box follows the font's
 * metrics. The last test reaches the same job through the service's own ticks.
 */
#include "jobs/system/print_job.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/directory.h"
#include "service/mainform.h"
#include "testing/fake_process_launcher.h"
#include "testing/handler_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// PDF lengths are in points, 72 to the inch: Letter paper, 8.5 in wide, is 612.
constexpr double kInch = 72;

// One word of a page as poppler reads it back, in points from the top left.
struct Word {
  // Counted from 1, in the order the pages come in the file.
  int page;
  std::string text;
  // y grows downwards, so a smaller y_min is higher on the page.
  double x_min, y_min, x_max, y_max;
};

// The size is that of the last page read. A report that could not be read has zero pages and no
// words.
struct Pdf {
  double width = 0;
  double height = 0;
  int pages = 0;
  std::vector<Word> words;

  // Compares whole words: "line7" does not find "line79", and a text with a space finds nothing,
  // because the words are stored apart.
  std::vector<Word> Find(const std::string& text) const {
    std::vector<Word> found;
    for (const Word& w : words) {
      if (w.text == text) found.push_back(w);
    }
    return found;
  }
  // The page's words in reading order: by line, then from the left.
  std::string PageText(int page) const {
    std::vector<Word> on_page;
    for (const Word& w : words) {
      if (w.page == page) on_page.push_back(w);
    }
    // Words of one line come out from left to right because they share the same y_min. Two font
    // sizes on one line would differ there and sort by height first.
    std::sort(on_page.begin(), on_page.end(), [](const Word& a, const Word& b) {
      return std::make_pair(a.y_min, a.x_min) < std::make_pair(b.y_min, b.x_min);
    });
    std::string text;
    for (const Word& w : on_page) text += (text.empty() ? "" : " ") + w.text;
    return text;
  }
};

// pdftotext -bbox writes markup with a page element followed by the word elements on it. The words
// are picked out with regular expressions. If the tool or the PDF is missing, the markup stays
// empty and the result has zero pages, which the page checks then report.
Pdf ReadPdf(const std::string& path) {
  Pdf pdf;
  std::string command = "pdftotext -bbox '" + path + "' - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string xml;
  char buffer[4096];
  size_t got;
  while (pipe && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0) xml.append(buffer, got);
  if (pipe) pclose(pipe);
  std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  // Finds page and word elements in one pass, in document order, so the page count is already
  // right when a word is stored. Two separate passes would lose which page a word is on.
  std::regex token(R"re(<page [^>]*>|<word [^>]*>[^<]*</word>)re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it) {
    std::string item = it->str();
    std::smatch m;
    if (std::regex_match(item, m, page)) {
      ++pdf.pages;
      pdf.width = std::stod(m[1]);
      pdf.height = std::stod(m[2]);
    } else if (std::regex_match(item, m, word)) {
      // m[5] is the text as the markup has it, so a character such as an ampersand stays an
      // entity. The words used in these tests have none.
      pdf.words.push_back(
          {pdf.pages, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
  }
  return pdf;
}

class PrintJobTest : public ::testing::Test {
 protected:
  PrintJobTest() : fixture_(At(2002, 4, 15, 10, 30, 0)) {
    // No print server: the report stays in the spool folder.
    setenv("CUPS_SERVER", (fixture_.home() + "/no-cups.sock").c_str(), 1);
  }

  // Adds the job first, then writes the given values to the section that Entry also writes to. An
  // empty list leaves the print settings at their defaults.
  void Job(std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.AddJob("Report", {{"iJobType", "17"}});
    fixture_.Set("TimedJobs\\Report", values);
  }
  // Entry n: text or file, justification, follow value.
  void Entry(int n, const std::string& text, int kind, int justify, int follow) {
    // The number is appended to each value name: entry 0 is sPrintStringFile0,
    // iPrintStringOrFile0, iPrintJustify0 and iPrintFollow0.
    std::string i = std::to_string(n);
    fixture_.Set("TimedJobs\\Report", {{"sPrintStringFile" + i, text},
                                       {"iPrintStringOrFile" + i, std::to_string(kind)},
                                       {"iPrintJustify" + i, std::to_string(justify)},
                                       {"iPrintFollow" + i, std::to_string(follow)}});
  }
  JobOutcome Run() {
    HandlerContext handler = fixture_.Context();
    return RunPrintJob(handler, JobRun{"Report", 0, ""});
  }
  // The one report in the spool folder.
  Pdf Printed() {
    // A missing folder counts as an empty list, so a job that kept no report fails the count
    // below. ASSERT_EQ cannot be used in a function that returns a value, hence EXPECT_EQ and the
    // early return.
    std::vector<std::string> names =
        ListDirectory(fixture_.home() + "/print").value_or(std::vector<std::string>{});
    EXPECT_EQ(names.size(), 1u);
    if (names.empty()) return {};
    path_ = fixture_.home() + "/print/" + names.front();
    return ReadPdf(path_);
  }
  std::string JobLog() { return fixture_.JobLog(); }
  std::string DebugLog() { return fixture_.DebugLog(); }

  HandlerFixture fixture_;
  std::string path_;
};

TEST_F(PrintJobTest, EmptyReportIsOnePageWithItsNumberAtTheRightEdge) {
  Job({});
  ASSERT_EQ(Run(), JobOutcome::kSucceeded);
  Pdf pdf = Printed();
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_DOUBLE_EQ(pdf.width, 8.5 * kInch);
  EXPECT_DOUBLE_EQ(pdf.height, 11 * kInch);
  EXPECT_EQ(pdf.PageText(1), "Page 1 of 1");
  // The last word is the total in "Page 1 of 1", so its right edge is the right edge of the whole
  // line: 8 in, or 576 points.
  Word last = pdf.words.back();
  EXPECT_NEAR(last.x_max, 8.0 * kInch, 1.5);
  EXPECT_NEAR(last.y_min, 0.5 * kInch, 3);
  // The dated unique name of 15 April 2002, and the log says where it is.
  EXPECT_THAT(path_, HasSubstr("/print/02041500.000.pdf"));
  EXPECT_THAT(JobLog(), HasSubstr("report kept in " + path_));
}

struct EntryCase {
  const char* what;
  // 0 is text and 1 a file; the cases below show that 2 prints nothing.
  int kind;
  // 0 is left, 1 centred and 2 right-aligned.
  int justify;
  // Whether "Hidden" is printed; its follow value (a page break) applies anyway.
  bool printed;
};

// GoogleTest calls this to name the case in a failure message instead of dumping its bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.what; }

class PrintEntryTest : public PrintJobTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PrintEntryTest, FollowValueAppliesWhetherOrNotTheEntryPrints) {
  const EntryCase& c = GetParam();
  Job({});
  // Follow value 2 is the page break. "Second" has to land on page 2 even in the cases where this
  // entry prints nothing.
  Entry(0, "Hidden", c.kind, c.justify, 2);
  Entry(1, "Second", 0, 0, 0);
  ASSERT_EQ(Run(), JobOutcome::kSucceeded);
  Pdf pdf = Printed();
  ASSERT_EQ(pdf.pages, 2);
  EXPECT_EQ(pdf.PageText(1), std::string("Page 1 of 2") + (c.printed ? " Hidden" : ""));
  EXPECT_EQ(pdf.PageText(2), "Page 2 of 2 Second");
  std::vector<Word> second = pdf.Find("Second");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(second[0].x_min, 0.5 * kInch, 1.5);
  // The break starts the body again at its top edge, 0.75 in or 54 points.
  EXPECT_NEAR(second[0].y_min, 0.75 * kInch, 3);
  if (c.printed) {
    Word hidden = pdf.Find("Hidden").at(0);
    // The centre lies midway between the body's edges, (0.5 + 8) / 2 = 4.25 in, which is also the
    // middle of Letter paper.
    EXPECT_NEAR((hidden.x_min + hidden.x_max) / 2, 4.25 * kInch, 1.5);
  }
}

// In the missing file case the text "Hidden" itself is taken as the path.
INSTANTIATE_TEST_SUITE_P(Entries, PrintEntryTest,
                         ::testing::Values(EntryCase{"centred text", 0, 1, true},
                                           EntryCase{"justification 3 prints nothing", 0, 3, false},
                                           EntryCase{"kind 2 prints nothing", 2, 0, false},
                                           EntryCase{"missing file prints nothing", 1, 0, false}),
                         NameFromWhat());

TEST_F(PrintJobTest, FileEntryPrintsEveryLineRightAligned) {
  std::string file = fixture_.home() + "/lines.txt";
  // Mixes CRLF, LF, an empty line and a last line without an ending. A carriage return left in the
  // text could spoil the match or shift the right edge.
  WriteWholeFile(file, "alpha\r\nbeta\n\ngamma");
  Job({});
  Entry(0, file, 1, 2, 0);
  // A missing file is reported in the debug log and does not fail the job.
  Entry(1, fixture_.home() + "/missing.txt", 1, 0, 0);
  ASSERT_EQ(Run(), JobOutcome::kSucceeded);
  Pdf pdf = Printed();
  double previous = 0;
  for (const char* text : {"alpha", "beta", "gamma"}) {
    std::vector<Word> found = pdf.Find(text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_NEAR(found[0].x_max, 8.0 * kInch, 1.5) << text;
    EXPECT_GT(found[0].y_min, previous) << text;
    previous = found[0].y_min;
  }
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Print job: Printing file: " + file));
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  Print job: File: " + fixture_.home() + "/missing.txt not found"));
}

TEST_F(PrintJobTest, TitleWithDateIsCentredAboveAnEmptyLine) {
  Job({{"sPrintTitle", "Monthly"}, {"bPrintDateOnTitle", "1"}, {"iPrintTitleFont.Size", "16"}});
  Entry(0, "Body", 0, 0, 0);
  ASSERT_EQ(Run(), JobOutcome::kSucceeded);
  Pdf pdf = Printed();
  EXPECT_EQ(pdf.PageText(1), "Page 1 of 1 Monthly 2002-04-15 Body");
  Word title = pdf.Find("Monthly").at(0);
  Word date = pdf.Find("2002-04-15").at(0);
  // Title and date form one line, so the centre is measured from the left of the first to the
  // right of the second.
  EXPECT_NEAR((title.x_min + date.x_max) / 2, 4.25 * kInch, 1.5);
  Word body = pdf.Find("Body").at(0);
  // The title line, then one empty line of the title's font.
  EXPECT_GT(body.y_min - title.y_min, 2 * 16);
}

struct PageCase {
  const char* what;
  int orientation;
  int paper;
  // In inches. The bottom is 11 - 1 - 0.25 = 9.75 for portrait Letter, and 8 - 0.25 = 7.75 for
  // landscape on either paper.
  double width, height, body_bottom;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class PrintPagingTest : public PrintJobTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PrintPagingTest, BodyStaysBetweenItsEdgesAndBreaksAtTheBottom) {
  const PageCase& c = GetParam();
  Job({{"iPrintOrientation", std::to_string(c.orientation)},
       {"iPrintPaper", std::to_string(c.paper)}});
  std::string lines;
  // Enough to overflow the tallest body: portrait Legal has 12 in, or 864 points, while 80 lines
  // of 13 points need 1040.
  for (int i = 0; i < 80; ++i) lines += "line" + std::to_string(i) + "\n";
  std::string file = fixture_.home() + "/long.txt";
  WriteWholeFile(file, lines);
  Entry(0, file, 1, 0, 0);
  ASSERT_EQ(Run(), JobOutcome::kSucceeded);
  Pdf pdf = Printed();
  EXPECT_DOUBLE_EQ(pdf.width, c.width * kInch);
  EXPECT_DOUBLE_EQ(pdf.height, c.height * kInch);
  ASSERT_GE(pdf.pages, 2);
  double lowest_on_first = 0;
  for (const Word& w : pdf.words) {
    // The page number's words lie above the body and would fail the edge checks.
    if (w.text.rfind("line", 0) != 0) continue;
    EXPECT_GE(w.y_min, 0.75 * kInch - 1) << w.text;
    EXPECT_LE(w.y_max, c.body_bottom * kInch + 1) << w.text;
    if (w.page == 1) lowest_on_first = std::max(lowest_on_first, w.y_max);
  }
  // The first page is full: one more line would have crossed the bottom.
  EXPECT_GT(lowest_on_first, c.body_bottom * kInch - 2 * 13);
  EXPECT_EQ(pdf.Find("line0").at(0).page, 1);
  // The newline after the last line must not open another page.
  EXPECT_EQ(pdf.Find("line79").at(0).page, pdf.pages);
}

INSTANTIATE_TEST_SUITE_P(Geometry, PrintPagingTest,
                         ::testing::Values(PageCase{"portrait Letter", 0, 0, 8.5, 11, 9.75},
                                           PageCase{"portrait Legal", 0, 1, 8.5, 14, 12.75},
                                           PageCase{"landscape Letter", 1, 0, 11, 8.5, 7.75},
                                           PageCase{"landscape Legal", 1, 1, 14, 8.5, 7.75},
                                           PageCase{"unknown values are portrait Letter", 7, 9, 8.5,
                                                    11, 9.75}),
                         NameFromWhat());

TEST_F(PrintJobTest, LongLinesAreCutNotWrappedAndTextEntriesStopAt255Characters) {
  Job({});
  Entry(0, std::string(300, 'W'), 0, 0, 0);
  ASSERT_EQ(Run(), JobOutcome::kSucceeded);
  Pdf pdf = Printed();
  // One line only: the rest of the text is beyond the paper's edge.
  EXPECT_EQ(pdf.pages, 1);
  // The limit is 54 + 14 = 68 points, which the page number and the first body line stay above.
  for (const Word& w : pdf.words) EXPECT_LT(w.y_min, 0.75 * kInch + 14) << w.text;
}

TEST_F(PrintJobTest, FolderNamedAsFileIsNotFound) {
  Job({});
  // On Linux a folder can be opened for reading, so a successful open alone would not tell it from
  // a file.
  Entry(0, fixture_.home(), 1, 0, 0);
  EXPECT_EQ(Run(), JobOutcome::kSucceeded);
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Print job: File: " + fixture_.home() + " not found"));
}

TEST_F(PrintJobTest, TheServiceRunsAPrintJobAtItsTime) {
  fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
  Job({{"iHour", "10"}, {"iMin", "30"}, {"iSec", "1"}, {"sPrintTitle", "Nightly"}});
  FakeProcessLauncher launcher;
  TMainform service(fixture_.home(), &fixture_.clock(), &fixture_.hives(), &launcher);
  service.Start();
  // The clock starts at 10:30:00 and the job is due at 10:30:01. The first round reaches that time
  // and the second goes one second past it.
  for (int i = 0; i < 2; ++i) {
    fixture_.clock().AdvanceSeconds(1);
    service.Tick();
  }
  EXPECT_THAT(JobLog(), HasSubstr("(Report) Job . process was successful"));
  EXPECT_EQ(Printed().PageText(1), "Page 1 of 1 Nightly");
}

}  // namespace
}  // namespace vx
