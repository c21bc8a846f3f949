#ifndef VANTORIX_FOLLOWUP_HOLD_CHANGE_H_
#define VANTORIX_FOLLOWUP_HOLD_CHANGE_H_

#include <string>

#include "runtime/service_context.h"

namespace vx {

// Holds or releases a job: writes iHold to its key, sets Hold in every record
// of that name and refreshes the job status file.
void ChangeHold(ServiceContext& context, const std::string& job_name, bool held);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_HOLD_CHANGE_H_
