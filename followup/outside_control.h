#ifndef VANTORIX_FOLLOWUP_OUTSIDE_CONTROL_H_
#define VANTORIX_FOLLOWUP_OUTSIDE_CONTROL_H_

#include <functional>
#include <string>

#include "runtime/service_context.h"

namespace vx {

// Error codes an outside program reads back from iLastError.
enum ApiError : int32_t {
  kApiOk = 0,
  kApiNoJobName = 1,
  kApiJobNotListed = 2,
  kApiNoParam = 3,
  kApiNoFileName = 4,
  kApiFileMissing = 5,
  kApiFileNotRead = 6,
  // Not one of the original codes: a value the command needed is stored with
  // a wrong registry type; the pass logs which.
  kApiStoreError = 7,
  // Nor this: the command was answered by a standby service of a job group
  // whose active service did not take it (there was none); nothing was done.
  kApiStandby = 8,
};

// What a command may ask of the service beyond the shared state.
struct ServiceControl {
  std::function<void(bool suspended)> suspend_jobs;
  std::function<void()> reload_settings;
  // Imports a job list save file into the current group; false when it was not read.
  std::function<bool(const std::string& path)> import_job_list;
};

// The outside-control poll of every second pass: when bAllowSvcAPIInterface is
// on, carries out the command left in the mailbox key (SvcAPIInterface, default
// "Svc API Interface") and answers with iAPIAction 0 and iLastError. The
// mailbox is part of the store, so only those who may write the store (its
// files are the service account's alone) can command the service. A job name
// holding a "\" names no job (it would reach keys outside the group), and a
// log line from outside is kept to one line.
void PollOutsideControl(ServiceContext& context, const ServiceControl& control);

// A standby's side of the mailbox, which it shares with the group's active
// service: whether a command waits (the interface on and an action set), and
// the answer kApiStandby to it, the command left undone.
bool MailboxCommandWaits(ServiceContext& context);
void AnswerAsStandby(ServiceContext& context);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_OUTSIDE_CONTROL_H_
