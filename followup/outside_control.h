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

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_OUTSIDE_CONTROL_H_
