/*
 * Polls the store once per call and, when the editor has signalled a change, switches the group if
 * one is named and rebuilds the job list.
 */
#include "service/change_signal.h"

#include "scheduling/job_list.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
bool CheckChangeSignal(ServiceContext& context) {
  if (context.busy) return false;
  BusyGuard guard(context.busy);
  TBrellRegIniFile store(context.source, kRootKey);
  if (!ReadValue(store, kNtService, values::kNewJobsToRead)) return false;
  if (context.debug()) context.log.Log("Debug:  Job update received from GUI.", "");
  std::string group = ReadValue(store, kNtService, values::kNewJobGroup);
  if (!group.empty()) {
    context.SetJobGroup(group);
    WriteValue(store, kNtService, values::kNewJobGroup, "");
  }
  RebuildJobList(context);
  context.log.Log(
      "Job list rebuild, " + std::to_string(context.table.count() - 1) + " jobs in queue", "");
  // Cleared after the rebuild, so a rebuild that throws leaves the signal set for the next call.
  WriteValue(store, kNtService, values::kNewJobsToRead, false);
  return true;
}

}  // namespace vx
