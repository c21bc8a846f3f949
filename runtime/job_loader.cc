/*
 * Copies the scheduling values of one job key into a slot of the job table, and finds a job's
 * position in the descriptor list by name. The new record replaces the slot as a whole, so fields
 * that are not read here start from the record type's initial values.
 */
#include "runtime/job_loader.h"

#include "platform/tick_timer.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {

bool LoadRecord(ServiceContext& context, const std::string& key_name, int slot) {
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  std::string job_name = ReadValue(store, key_name, values::kJobName);
  if (job_name.empty()) return false;
  TList loaded;
  loaded.JobName = job_name;
  loaded.JobType = ReadValue(store, key_name, values::kJobType);
  loaded.Hour = ReadValue(store, key_name, values::kHour);
  loaded.Minute = ReadValue(store, key_name, values::kMin);
  loaded.Second = ReadValue(store, key_name, values::kSec);
  loaded.State = kJobWaiting;
  loaded.Active = true;
  loaded.MinuteCounter = -1;
  loaded.SecondCounter = -1;
  loaded.RetryDelay = ReadValue(store, key_name, values::kPostRetryDelay);
  loaded.Hold = static_cast<uint16_t>(ReadValue(store, key_name, values::kHold));
  loaded.CustomTimeType = ReadValue(store, key_name, values::kCustomTimeType);
  loaded.RunLate = ReadValue(store, key_name, values::kRunLate);
  loaded.LoadedAtMs = WallMilliseconds(context.clock->Now());
  // TermType has two sources: the termination type for job type 0 and the shutdown type for job
  // type 1. Other types keep TermType 0, and ForceClose is read for type 1 only.
  if (loaded.JobType == 0) {
    loaded.TermType = ReadValue(store, key_name, values::kTerminationType);
  } else if (loaded.JobType == 1) {
    loaded.TermType = ReadValue(store, key_name, values::kShutdownType);
    loaded.ForceClose = ReadValue(store, key_name, values::kForceClose);
  }
  // The chain stops at the first true value, so a later one stored with a wrong type raises only
  // when those before it are false.
  loaded.UseTermTest = ReadValue(store, key_name, values::kUseErrLevel) ||
                       ReadValue(store, key_name, values::kUseFileExist) ||
                       ReadValue(store, key_name, values::kUseIniKey) ||
                       ReadValue(store, key_name, values::kUseRegKey);
  loaded.TermDuration = ReadValue(store, key_name, values::kTerminationDur);
  loaded.TermDurationSec = ReadValue(store, key_name, values::kTerminationDurSec);
  loaded.TermHour = ReadValue(store, key_name, values::kTerminationHour);
  loaded.TermMinute = ReadValue(store, key_name, values::kTerminationMin);
  loaded.TermSecond = ReadValue(store, key_name, values::kTerminationSec);
  // Written only once every value has been read, so a value that raises leaves
  // the slot as it was.
  context.table[slot] = std::move(loaded);
  return true;
}

int DescriptorIndex(const ServiceContext& context, std::string_view job_name) {
  for (size_t i = 0; i < context.descriptors.size(); ++i) {
    const std::string& descriptor = context.descriptors[i];
    // The first four characters are skipped, so "0001Backup" matches "Backup". The length is
    // tested first because substr throws on a start past the end. The first match wins.
    if (descriptor.size() >= 4 && std::string_view(descriptor).substr(4) == job_name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace vx
