#ifndef VANTORIX_SERVICE_PROGRAM_LAUNCH_H_
#define VANTORIX_SERVICE_PROGRAM_LAUNCH_H_

#include <string>

#include "runtime/job_handler.h"
#include "runtime/service_context.h"

namespace vx {

// Starts the program of the program job in `run.slot`, with
// `run.start_directory` chosen by the job loop (a shortcut's own working
// directory wins). The program finds the due time its run stands for in
// VX_DUE_TIME ("2002-04-15T10:30:00", the service's local time). Launch
// methods (iWinApp): 0 the command split into arguments by shell quoting rules
// and looked up on PATH, never given to a shell; 1 the whole command as the
// program's path; 2 "shell open": an executable file is run, anything else is
// opened with xdg-open, and no process is kept. Records the start
// (sLastStartDate, sLastStartTime) before the launch, then writes the start or
// failure line, and on success the process into
// the record. Returns whether the program was started; the follow-up (state,
// running count, retries) is the job loop's.
bool LaunchProgram(ServiceContext& context, const JobRun& run);

// The folder part of a path, ending in "/" ("" when there is none): the
// default start directory of a program.
std::string DirectoryPart(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_SERVICE_PROGRAM_LAUNCH_H_
