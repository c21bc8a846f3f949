/*
 * Connects the follow-up interface to the functions that do the work. Each override passes its
 * arguments on together with the shared ServiceContext and returns the result unchanged. The class
 * holds that context only by reference, so the context must outlive it.
 */
#include "followup/service_follow_up.h"

#include "followup/chaining.h"
#include "followup/job_status_file.h"
#include "followup/notification.h"
#include "followup/prestart_step.h"
#include "followup/termination_tests.h"

namespace vx {

PrestartResult ServiceFollowUp::Prestart(const std::string& job_name) {
  return RunPrestartStep(context_, job_name);
}

TerminationResult ServiceFollowUp::TerminationTests(const std::string& job_name,
                                                    uint32_t exit_code) {
  return RunTerminationTests(context_, job_name, exit_code);
}

void ServiceFollowUp::Notify(bool start, NotifyPhase phase, bool success,
                             const std::string& message, const std::string& job_name) {
  SendNotification(context_, start, phase, success, message, job_name);
}

void ServiceFollowUp::PostJobActions(int slot, const std::string& job_name, bool success) {
  RunPostJobActions(context_, slot, job_name, success);
}

// The answer is that of PauseAfterFailure, so a change to the pause after a failed job belongs in
// that function.
bool ServiceFollowUp::HoldTest(const std::string& job_name) {
  return PauseAfterFailure(context_, job_name);
}

void ServiceFollowUp::StatusRefresh(int slot, const std::string& job_name) {
  RefreshJobStatus(context_, slot, job_name);
}

}  // namespace vx
