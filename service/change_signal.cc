#include "service/change_signal.h"

#include "scheduling/job_list.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_source.h"

namespace vx {
bool CheckChangeSignal(ServiceContext& context) {
  if (context.busy) return false;
  BusyGuard guard(context.busy);
  TBrellRegIniFile store(context.source, kRootKey);
  if (!store.ReadFlag(kNtService, "bNewJobsToRead", true)) return false;
  if (context.debug()) context.log.Log("Debug:  Job update received from GUI.", "");
  std::string group = store.ReadText(kNtService, "sNewJobGroup", "");
  if (!group.empty()) {
    context.SetJobGroup(group);
    store.WriteText(kNtService, "sNewJobGroup", "");
  }
  RebuildJobList(context);
  context.log.Log(
      "Job list rebuild, " + std::to_string(context.table.count() - 1) + " jobs in queue", "");
  store.WriteFlag(kNtService, "BNewJobsToRead", false);
  return true;
}

}  // namespace vx
