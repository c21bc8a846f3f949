#ifndef VANTORIX_FOLLOWUP_JOB_FOLLOW_UP_H_
#define VANTORIX_FOLLOWUP_JOB_FOLLOW_UP_H_

#include <cstdint>
#include <string>

namespace vx {

// What the prestart step found: the start directory it chose (empty for none)
// and one flag per test, true unless the test ran and failed.
struct PrestartResult {
  std::string start_directory;
  bool disk_space = true;
  bool file = true;
  bool directory = true;
  bool variable = true;
};

// What the termination tests decided about an ended job.
struct TerminationResult {
  bool success = true;
  std::string message;
};

enum class NotifyPhase { kPrestart, kRun };

// The steps around a job's run that the job loop calls but does not own: the
// prestart checks, the termination tests, notifications, post-job actions,
// the hold test and the job status file. The loop calls them at fixed points
// of a job's road (see service/job_loop.h).
class JobFollowUp {
 public:
  virtual ~JobFollowUp() = default;

  virtual PrestartResult Prestart(const std::string& job_name) = 0;
  virtual TerminationResult TerminationTests(const std::string& job_name, uint32_t exit_code) = 0;
  // `start` marks the notification of a start (program launches, and the job
  // types whose start and end coincide) rather than of a program's end.
  virtual void Notify(bool start, NotifyPhase phase, bool success, const std::string& message,
                      const std::string& job_name) = 0;
  virtual void PostJobActions(int slot, const std::string& job_name, bool success) = 0;
  // True when the job is to be held after its failure.
  virtual bool HoldTest(const std::string& job_name) = 0;
  virtual void StatusRefresh(int slot, const std::string& job_name) = 0;
};

// The follow-up of a build that has none of these steps yet: every prestart
// test passes, termination tests leave the exit code's verdict alone, and
// notifications, post-job actions, holds and the status file do nothing.
class NoFollowUp : public JobFollowUp {
 public:
  PrestartResult Prestart(const std::string&) override { return {}; }
  TerminationResult TerminationTests(const std::string&, uint32_t) override { return {}; }
  void Notify(bool, NotifyPhase, bool, const std::string&, const std::string&) override {}
  void PostJobActions(int, const std::string&, bool) override {}
  bool HoldTest(const std::string&) override { return false; }
  void StatusRefresh(int, const std::string&) override {}
};

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_JOB_FOLLOW_UP_H_
