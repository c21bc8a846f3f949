#ifndef VANTORIX_FOLLOWUP_SERVICE_FOLLOW_UP_H_
#define VANTORIX_FOLLOWUP_SERVICE_FOLLOW_UP_H_

#include "followup/job_follow_up.h"
#include "runtime/service_context.h"

namespace vx {

// The follow-up steps of the service: the prestart checks, the termination
// tests, notifications, post-job actions, the pause after a failure and the
// job status file.
class ServiceFollowUp : public NoFollowUp {
 public:
  explicit ServiceFollowUp(ServiceContext& context) : context_(context) {}

  PrestartResult Prestart(const std::string& job_name) override;
  TerminationResult TerminationTests(const std::string& job_name, uint32_t exit_code) override;
  void Notify(bool start, NotifyPhase phase, bool success, const std::string& message,
              const std::string& job_name) override;
  void PostJobActions(int slot, const std::string& job_name, bool success) override;
  bool HoldTest(const std::string& job_name) override;
  void StatusRefresh(int slot, const std::string& job_name) override;

 private:
  ServiceContext& context_;
};

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_SERVICE_FOLLOW_UP_H_
