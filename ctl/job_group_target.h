#ifndef VANTORIX_CTL_JOB_GROUP_TARGET_H_
#define VANTORIX_CTL_JOB_GROUP_TARGET_H_

#include <string>
#include <vector>

#include "ctl/key_path.h"
#include "platform/hive_database.h"
#include "platform/hive_set.h"
#include "store/store_source.h"

namespace vx {

// The jobs vxctl edits: the store the service chooses and the job group it
// starts with (iStartupGroup/sLastGroup).
struct JobGroupTarget {
  StoreSource source;
  std::string group;
  // The job group key below the hive ("Software\...\Vantorix\TimedJobs").
  std::string key;
  // The hive of the registry store; null in INI mode or when it cannot be opened.
  HiveDatabase* hive = nullptr;

  // Whether `key` is the job group key or lies below it.
  bool Contains(const KeyPath& key) const;
  // The key of one job of the group.
  std::string JobKey(const std::string& job) const { return key + "\\" + job; }
};

JobGroupTarget FindJobGroup(const std::string& home, HiveSet* hives);

// The editor's change signal: bNewJobsToRead = 1 in NT Service, which makes the
// running service rebuild its job list within a second. Inside a batch on the
// hive it is part of the batch's transaction.
void WriteChangeSignal(const StoreSource& source);

// After a vxctl write of `keys`: raises the change signal when one of them is
// in the job group; a write outside the group raises nothing.
void RaiseChangeSignalFor(const std::string& home, HiveSet* hives,
                          const std::vector<KeyPath>& keys);

}  // namespace vx

#endif  // VANTORIX_CTL_JOB_GROUP_TARGET_H_
