#ifndef VANTORIX_FOLLOWUP_JOB_STATUS_FILE_H_
#define VANTORIX_FOLLOWUP_JOB_STATUS_FILE_H_

#include <string>

#include "runtime/job_record.h"
#include "runtime/service_context.h"

namespace vx {

// The job status file: an INI file for outside programs with a SaveFileInfo section and one
// section per job ("Job Name", "Status"). Character 4 of each job descriptor holds the job's
// status digit, from which the file's status texts come.

// Status digits.
inline constexpr char kStatusWaiting = '0';
inline constexpr char kStatusActive = '1';
inline constexpr char kStatusComplete = '2';
inline constexpr char kStatusHeld = '3';
inline constexpr char kStatusPausedByFailure = '4';
// A record no other digit describes (a hold value above 2, an unknown state).
inline constexpr char kStatusUnknown = '9';

// The digit of a record. A job that counts as complete while its program still runs (State 3)
// is still running, so it is "active".
char JobStatusDigit(const TList& record);

// The file's text for a status digit; `custom_time_type` is character 1 of the descriptor, which
// turns "waiting" into "demand" for an on-demand job ('5').
std::string JobStatusText(char digit, char custom_time_type);

// The job status refresh, after the record in `slot` changed its State or Hold: stores the
// record's digit in the job's descriptor (a job without one leaves the list as it is), then,
// with Config's bWriteJobStatusFile on and sJobStatusFile set, writes the file: every job with
// iJobStatusFlag 0, only this job with 1, nothing with any other value. A slot outside the table
// changes no digit.
void RefreshJobStatus(ServiceContext& context, int slot, const std::string& job_name);

// The refresh for a hold change, called after the records' Hold values were set: like
// RefreshJobStatus for the job's record, or, for a job not in today's list, with the digit of
// the new hold value.
void RefreshJobStatusAfterHoldChange(ServiceContext& context, const std::string& job_name,
                                     bool held);

// Writes the file at `path` anew: SaveFileInfo, then the section of `job_name`, or of every
// descriptor in list order when `job_name` is empty. A job name that cannot be an INI section
// (']' or a line break in it) is left out. False when the file could not be written; the old file
// then stays.
bool WriteJobStatusFile(ServiceContext& context, const std::string& job_name,
                        const std::string& path);

// The write at service start and stop: every job, when Config's bWriteJSFileOnStartup is on and
// sJobStatusFile is set.
void WriteJobStatusFileAtStartOrStop(ServiceContext& context);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_JOB_STATUS_FILE_H_
