#ifndef VANTORIX_FOLLOWUP_START_REQUEST_H_
#define VANTORIX_FOLLOWUP_START_REQUEST_H_

#include <string>

#include "runtime/service_context.h"

namespace vx {

// How a start request waits before the start.
enum class StartKind {
  kAfterDelay = 0,    // after the job's iPreStartDelay seconds
  kNow = 1,           // at the next pass
  kChainedDelay = 2,  // after iPreStartDelay, from the run-now value and chaining
};

// Marks a job to be run now. A job that is not in the table but in the
// descriptor list (an on-demand job, or one not scheduled for today) is loaded
// into the next free slot first. False when the job is in neither, or the
// table is full.
bool StartRequest(ServiceContext& context, const std::string& job_name, StartKind kind);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_START_REQUEST_H_
