/*
 * Works out which store and job group key the editor works on, and tells the service when a write
 * touched that group. FindJobGroup derives the target from the stored settings, Contains compares
 * a key with it, and RaiseChangeSignalFor uses both once the keys are known.
 */
#include "ctl/job_group_target.h"

#include "platform/ascii.h"
#include "runtime/global_settings.h"
#include "runtime/service_context.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"

namespace vx {

bool JobGroupTarget::Contains(const KeyPath& other) const {
  if (source.ini_mode || other.hive != source.hive || other.path.size() < key.size() ||
      !EqualsIgnoreAsciiCase(std::string_view(other.path).substr(0, key.size()), key)) {
    return false;
  }
  // After the matching prefix the path must end or go on with a backslash; otherwise
  // "TimedJobsOld" would count as part of "TimedJobs".
  return other.path.size() == key.size() || other.path[key.size()] == '\\';
}

JobGroupTarget FindJobGroup(const std::string& home, HiveSet* hives) {
  JobGroupTarget target;
  target.source = ChooseStoreSource(home, hives);
  TBrellRegIniFile store(target.source, kRootKey);
  GlobalSettings settings = ReadGlobalSettings(store, [](const std::string&) {});
  // The service's own rule for a group's key.
  ServiceContext context(nullptr, home);
  // The group must be set before its key is asked for below.
  context.SetJobGroup(settings.job_group);
  target.group = context.job_group;
  target.key = context.JobGroupKey();
  if (!target.source.ini_mode) target.hive = hives->Get(target.source.hive);
  return target;
}

void WriteChangeSignal(const StoreSource& source) {
  TBrellRegIniFile store(source, kRootKey);
  store.WriteFlag("NT Service", "bNewJobsToRead", true);
}

void RaiseChangeSignalFor(const std::string& home, HiveSet* hives,
                          const std::vector<KeyPath>& keys) {
  JobGroupTarget target = FindJobGroup(home, hives);
  for (const KeyPath& key : keys) {
    if (target.Contains(key)) {
      WriteChangeSignal(target.source);
      // One signal covers the whole list, so the first match is enough.
      return;
    }
  }
}

}  // namespace vx
