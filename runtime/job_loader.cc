#include "runtime/job_loader.h"

#include "platform/tick_timer.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

bool LoadRecord(ServiceContext& context, const std::string& key_name, int slot) {
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  std::string job_name = store.ReadText(key_name, "sJobName", "");
  if (job_name.empty()) return false;
  TList loaded;
  loaded.JobName = job_name;
  loaded.JobType = store.ReadNumber(key_name, "iJobType", 0);
  loaded.Hour = store.ReadNumber(key_name, "iHour", 0);
  loaded.Minute = store.ReadNumber(key_name, "iMin", 0);
  loaded.Second = store.ReadNumber(key_name, "iSec", 0);
  loaded.State = kJobWaiting;
  loaded.Active = true;
  loaded.MinuteCounter = -1;
  loaded.SecondCounter = -1;
  loaded.RetryDelay = store.ReadNumber(key_name, "iPostRetryDelay", 3);
  loaded.Hold = static_cast<uint16_t>(store.ReadNumber(key_name, "iHold", 0));
  loaded.CustomTimeType = store.ReadNumber(key_name, "iCustomTimeType", 0);
  loaded.RunLate = store.ReadNumber(key_name, "iRunLate", 0);
  loaded.LoadedAtMs = WallMilliseconds(context.clock->Now());
  if (loaded.JobType == 0) {
    loaded.TermType = store.ReadNumber(key_name, "iTerminationType", 0);
  } else if (loaded.JobType == 1) {
    loaded.TermType = store.ReadNumber(key_name, "iShutdownType", 0);
    loaded.ForceClose = store.ReadFlag(key_name, "bForceClose", true);
  }
  loaded.UseTermTest = store.ReadFlag(key_name, "bUseErrLevel", false) ||
                       store.ReadFlag(key_name, "bUseFileExist", false) ||
                       store.ReadFlag(key_name, "bUseIniKey", false) ||
                       store.ReadFlag(key_name, "bUseRegKey", false);
  loaded.TermDuration = store.ReadNumber(key_name, "iTerminationDur", 0);
  loaded.TermDurationSec = store.ReadNumber(key_name, "iTerminationDurSec", 0);
  loaded.TermHour = store.ReadNumber(key_name, "iTerminationHour", 0);
  loaded.TermMinute = store.ReadNumber(key_name, "iTerminationMin", 0);
  loaded.TermSecond = store.ReadNumber(key_name, "iTerminationSec", 0);
  // Written only once every value has been read, so a value that raises leaves
  // the slot as it was.
  context.table[slot] = std::move(loaded);
  return true;
}

int DescriptorIndex(const ServiceContext& context, std::string_view job_name) {
  for (size_t i = 0; i < context.descriptors.size(); ++i) {
    const std::string& descriptor = context.descriptors[i];
    if (descriptor.size() >= 4 && std::string_view(descriptor).substr(4) == job_name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace vx
