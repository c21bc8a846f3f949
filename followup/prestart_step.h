#ifndef VANTORIX_FOLLOWUP_PRESTART_STEP_H_
#define VANTORIX_FOLLOWUP_PRESTART_STEP_H_

#include <string>

#include "followup/job_follow_up.h"
#include "runtime/service_context.h"

namespace vx {

// The checks a due job may ask for before its start: the start directory
// (which becomes the current directory of the whole service process), free
// disk space, a file that must or must not exist, a directory that must or
// must not hold files, and a shared variable's value. Called by the job loop
// for jobs with iCheckPreStart 1 or more; the loop logs the four verdicts and
// decides whether the job starts. Store reads may raise ERegistryException.
PrestartResult RunPrestartStep(ServiceContext& context, const std::string& job_name);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_PRESTART_STEP_H_
