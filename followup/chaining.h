#ifndef VANTORIX_FOLLOWUP_CHAINING_H_
#define VANTORIX_FOLLOWUP_CHAINING_H_

#include <string>

#include "runtime/service_context.h"

namespace vx {

// The post-job actions of a job's final outcome, from its success or failure
// set: start a job (1), start a program (2), start the next on-demand job of
// the descriptor list (3), work through a list of jobs and programs (4); then
// set a shared variable. Programs run detached: not waited for, not watched,
// not counted against the concurrency limit.
void RunPostJobActions(ServiceContext& context, int slot, const std::string& job_name,
                       bool success);

// After a failure: with bPauseOnFail stores iHold 2 and returns true (the
// caller holds the record too).
bool PauseAfterFailure(ServiceContext& context, const std::string& job_name);

// Job type 19: a start request (no prestart delay) for sJobToRun; succeeds
// when the request did.
bool RunAnotherJob(ServiceContext& context, const std::string& job_name);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_CHAINING_H_
