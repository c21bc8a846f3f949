#ifndef VANTORIX_JOBS_SYSTEM_PRINT_JOB_H_
#define VANTORIX_JOBS_SYSTEM_PRINT_JOB_H_

#include "platform/print_document.h"
#include "runtime/job_handler.h"

namespace vx {

// The print job (type 17): a text report of an optional title and up to 256
// entries, each a line of text or the lines of a text file, left-aligned,
// centred or right-aligned, each optionally followed by an empty line or a
// page break, with "Page n of m" on every page. The report is rendered as a
// PDF; it goes to the default printer with the job's copies when there is one,
// else it is kept in <home>/print/ under a dated unique name. Nothing is
// shown on a screen.
JobOutcome RunPrintJob(HandlerContext& handler, const JobRun& run);

// The page geometry for a paper and orientation, in points: left edge 0.5 in,
// right edge 8 in (portrait) or the paper's length less 1 in (landscape),
// page numbers on the line 0.5 in from the top, the body from 0.75 in to
// 0.25 in above the bottom edge (the paper's length less 1 in portrait, 8 in
// landscape).
PageLayout PrintPageLayout(PaperSize paper, Orientation orientation);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_PRINT_JOB_H_
