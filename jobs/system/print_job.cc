/*
 * Builds a report from a job's title, text entries and files, writes it as a PDF and hands it to
 * the default printer. RunPrintJob reads the page settings, fills one PrintDocument entry by entry
 * and touches the print folder only when all content is in place, so an unreadable file leaves no
 * PDF behind. After that the PDF is kept unless the printer queue has accepted it. The helpers
 * read fonts, split files into lines and compute the page limits.
 */
#include "jobs/system/print_job.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jobs/files/dated_names.h"
#include "jobs/system/text_file_lines.h"
#include "logs/date_text.h"
#include "platform/directory.h"
#include "platform/file_info.h"
#include "platform/home_dir.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Lengths are in points, 72 to the inch, so the half-inch left position is 36.
constexpr double kInch = 72;
constexpr int kMaxEntries = 256;
constexpr size_t kMaxTextEntry = 255;

// The three values of a font: its name, size and style bits.
struct FontValues {
  // These are handles and not values; ReadFont looks them up in the job's section, so one function
  // serves both fonts.
  TextHandle name;
  NumberHandle size;
  NumberHandle style;
};

constexpr FontValues kBodyFont{values::kPrintBodyFontName, values::kPrintBodyFontSize,
                               values::kPrintBodyFontStyle};
constexpr FontValues kTitleFont{values::kPrintTitleFontName, values::kPrintTitleFontSize,
                                values::kPrintTitleFontStyle};

PrintFont ReadFont(TBrellRegIniFile& store, const std::string& job, const FontValues& font) {
  return PrintFont{ReadValue(store, job, font.name), ReadValue(store, job, font.size),
                   ReadValue(store, job, font.style)};
}

// The first 255 characters; a cut never splits a UTF-8 sequence.
std::string CutTextEntry(const std::string& text) {
  if (text.size() <= kMaxTextEntry) return text;
  // text[end] is the first byte dropped. While it is a continuation byte the cut moves back to the
  // start of its character: a two-byte character at 254 and 255 moves the cut to 254, and 254
  // bytes are kept.
  size_t end = kMaxTextEntry;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Writes one line with an entry's justification; any other value prints nothing.
void WriteJustified(PrintDocument& document, const std::string& line, int32_t justify) {
  switch (justify) {
    case 0:
      document.Write(line, PrintDocument::Align::kLeft, 0.5 * kInch);
      break;
    case 1:
      document.Write(line, PrintDocument::Align::kCenter);
      break;
    case 2:
      document.Write(line, PrintDocument::Align::kRight);
      break;
    default:
      break;
  }
}

// The file's lines without their line ends; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::optional<std::string> content = ReadFileContents(path);
  if (!content) return false;
  size_t start = 0;
  // A line end at the very end adds no empty line, but blank lines in between are kept:
  // "a\r\n\r\nb" gives "a", "" and "b". Without a last line end, start passes the size and the
  // loop stops.
  while (start < content->size()) {
    size_t end = content->find('\n', start);
    if (end == std::string::npos) end = content->size();
    std::string line = content->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// Has to name the same paper that PrintPageLayout measured, or the pages would not fit the sheet.
std::string MediaName(PaperSize paper) {
  return paper == PaperSize::kLegal ? "na_legal_8.5x14in" : "na_letter_8.5x11in";
}

}  // namespace

PageLayout PrintPageLayout(PaperSize paper, Orientation orientation) {
  // Letter in portrait has right 8.0 and bottom 10, which gives a right edge of 576 points and a
  // last value of 9.75 * 72 = 702. In landscape the two swap: right 10 gives 720 and bottom 8.0
  // gives 558.
  double length = paper == PaperSize::kLegal ? 14 : 11;
  bool portrait = orientation == Orientation::kPortrait;
  double right = portrait ? 8.0 : length - 1;
  double bottom = portrait ? length - 1 : 8.0;
  return PageLayout{0.5 * kInch, right * kInch, 0.5 * kInch, 0.75 * kInch, (bottom - 0.25) * kInch};
}

JobOutcome RunPrintJob(HandlerContext& handler, const JobRun& run) {
  const std::string& job = run.job_name;
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  Orientation orientation = ReadValue(store, job, values::kPrintOrientation) == 1
                                ? Orientation::kLandscape
                                : Orientation::kPortrait;
  PaperSize paper =
      ReadValue(store, job, values::kPrintPaper) == 1 ? PaperSize::kLegal : PaperSize::kLetter;
  // Passed on to the printer queue; the PDF holds the report once.
  int32_t copies = ReadValue(store, job, values::kCopies);
  PrintDocument document(paper, orientation, PrintPageLayout(paper, orientation));
  PrintFont body = ReadFont(store, job, kBodyFont);
  document.SetFont(body);
  document.SetPageNumberFont(body);

  std::string title = ReadValue(store, job, values::kPrintTitle);
  if (!title.empty()) {
    document.SetFont(ReadFont(store, job, kTitleFont));
    if (ReadValue(store, job, values::kPrintDateOnTitle)) {
      title += " " + DateText(handler.clock.Now());
    }
    document.Write(title, PrintDocument::Align::kCenter);
    document.Advance();
    // Back to the body font, or the entries below would print in the title's.
    document.SetFont(body);
  }

  // The text, kind, justification and follow action of an entry share the index n. The first empty
  // text ends the report, even when later entries are filled.
  for (int n = 0; n < kMaxEntries; ++n) {
    std::string entry = ReadValue(store, job, values::kPrintStringFile, n);
    if (entry.empty()) break;
    int32_t kind = ReadValue(store, job, values::kPrintStringOrFile, n);
    int32_t justify = ReadValue(store, job, values::kPrintJustify, n);
    // Any kind other than 0 and 1 prints nothing, but its follow action below still applies.
    if (kind == 0) {
      WriteJustified(document, CutTextEntry(entry), justify);
    } else if (kind == 1) {
      std::optional<FileInfo> info = StatFile(entry);
      // A missing path, or one that is not a regular file, is skipped and the job goes on; a debug
      // line is the one trace of it.
      if (info && info->kind == FileKind::kRegular) {
        if (handler.debug) handler.log.Log("Debug:  Print job: Printing file: " + entry, job);
        std::vector<std::string> lines;
        // A file that exists but cannot be read fails the job: half a report
        // printed as success would hide it.
        if (!ReadLines(entry, &lines)) {
          handler.log.Log("Job  print failed: cannot read " + entry, job);
          return JobOutcome::kFailed;
        }
        for (const std::string& line : lines) WriteJustified(document, line, justify);
      } else if (handler.debug) {
        handler.log.Log("Debug:  Print job: File: " + entry + " not found", job);
      }
    }
    // Runs after the entry's text or file, so 1 leaves a gap and 2 starts a new page before the
    // next entry.
    switch (ReadValue(store, job, values::kPrintFollow, n)) {
      case 1:
        document.Advance();
        break;
      case 2:
        document.NewPage();
        break;
      default:
        break;
    }
  }

  std::string folder = handler.home + "/print/";
  std::string error;
  if (!EnsureDirectory(folder, &error)) {
    handler.log.Log("Job  print failed: " + error, job);
    return JobOutcome::kFailed;
  }
  std::string stamp = DateStamp(handler.clock.Now());
  // Names are tested with ".pdf" added, since that is the file written below; an existing report
  // is then not overwritten. An empty stem means that no name was free.
  std::string stem = FirstFreeDatedFileName(folder, stamp, [](const std::string& candidate) {
    return StatLink(candidate + ".pdf").has_value();
  });
  if (stem.empty()) {
    handler.log.Log("Job  print failed: no free file name in " + folder, job);
    return JobOutcome::kFailed;
  }
  std::string path = stem + ".pdf";
  if (!document.Finish(path, &error)) {
    handler.log.Log("Job  print failed: " + path + ": " + error, job);
    return JobOutcome::kFailed;
  }
  std::string printer = handler.env.DefaultPrinter();
  // Having no default printer is not a failure: the job succeeds and the log tells where the PDF
  // is.
  if (printer.empty()) {
    handler.log.Log("Job  no default printer, report kept in " + path, job);
    return JobOutcome::kSucceeded;
  }
  Status queued = handler.env.SubmitPdf(printer, path, "PrintJob", copies, MediaName(paper));
  // The PDF stays on disk when the queue refuses it, so the report can still be printed by hand.
  if (!queued.ok()) {
    handler.log.Log("Job  print failed on printer " + printer + ": " + queued.message() +
                        "; report kept in " + path,
                    job);
    return JobOutcome::kFailed;
  }
  handler.log.Log("Job  report sent to printer " + printer, job);
  // The queue holds its own copy now.
  RemoveTree(path, &error);
  // The outcome does not depend on the removal, because the report is already queued.
  return JobOutcome::kSucceeded;
}

}  // namespace vx
