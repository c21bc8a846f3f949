#include "followup/service_follow_up.h"

#include "followup/chaining.h"

namespace vx {

void ServiceFollowUp::PostJobActions(int slot, const std::string& job_name, bool success) {
  RunPostJobActions(context_, slot, job_name, success);
}

bool ServiceFollowUp::HoldTest(const std::string& job_name) {
  return PauseAfterFailure(context_, job_name);
}

}  // namespace vx
