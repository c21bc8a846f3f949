/*
 * Refills the lists the service works from out of the current job group in the store.
 * RebuildJobList gathers the subkeys, then the descriptors, then hands over to BuildTodaysList,
 * which compacts the job table and offers the keys one by one to ConsiderJob. The key list in the
 * context links the two, so BuildTodaysList called alone works on the keys of the last rebuild. A
 * registry exception costs only the job that raised it, in both passes.
 */
#include "scheduling/job_list.h"

#include <cstdio>

#include "platform/tick_timer.h"
#include "runtime/job_loader.h"
#include "scheduling/frequency_rule.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_snapshot.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The job type takes two digits and a fixed 0 closes the number, so custom time type 5 and job
// type 6 give "5060Backup" for Backup.
std::string Descriptor(int32_t custom_time_type, int32_t job_type, const std::string& name) {
  char head[32];
  std::snprintf(head, sizeof head, "%d%02d0", custom_time_type, job_type);
  return head + name;
}

// Reads one job's descriptor; a job whose values raise is reported and left out.
void AddDescriptor(ServiceContext& context, TBrellRegIniFile& store, const std::string& key) {
  try {
    std::string name = ReadValue(store, key, values::kJobName);
    // A nameless job gets no descriptor, so descriptors can be shorter than job_keys and the two
    // can't be matched by index.
    if (name.empty()) return;
    context.descriptors.push_back(Descriptor(ReadValue(store, key, values::kCustomTimeType),
                                             ReadValue(store, key, values::kJobType), name));
  } catch (const ERegistryException& error) {
    context.log.Log(error.what(), key);
  }
}

bool GloballyExcluded(ServiceContext& context, const TodayDate& today) {
  TBrellRegIniFile global(context.source, kRootKey);
  return ReadValue(global, "GlobalExclude", values::kGroupExclDates) &&
         DateListHoldsToday(global, "GlobalExclude", values::kGroupExcl, today);
}

// Writes the limit line; the build stops loading. The job left out is
// recorded as missing its day.
bool TableFull(ServiceContext& context, const std::string& key) {
  if (context.debug()) {
    context.log.Log("Debug,  Too many jobs to load, hit max of: " + std::to_string(kMaxJobRecords),
                    key);
  }
  if (context.runs != nullptr) {
    LocalDateTime now = context.clock->Now();
    // Taking off the milliseconds rounds down to the whole second: 10:05:30.400 is passed as
    // 10:05:30.000.
    context.runs->Missed(key, "today's list", WallMilliseconds(now) - now.millisecond,
                         "table full");
  }
  return false;
}

// Loads one job into the next free slot when today selects it; false when the
// table is full.
bool ConsiderJob(ServiceContext& context, TBrellRegIniFile& store, const std::string& key,
                 const TodayDate& today) {
  // True means go on with the next key, not that this one was loaded.
  if (context.source.ini_mode && (key.empty() || key[0] != '\\')) return true;
  if (!FrequencySelects(store, key, today)) return true;
  if (ReadValue(store, key, values::kGlobalDateExclude) && GloballyExcluded(context, today)) {
    if (context.debug()) context.log.Log("Debug,  GLOBAL date exclusion from todays list..", key);
    return true;
  }
  if (ReadValue(store, key, values::kExclDates) &&
      DateListHoldsToday(store, key, values::kExcl, today)) {
    if (context.debug()) {
      context.log.Log("Debug,  JOB SPECIFIC date exclusion from todays list..", key);
    }
    return true;
  }
  // FindByName keeps a record that outlived the compaction from being loaded a second time.
  if (ReadValue(store, key, values::kJobName).empty() ||
      ReadValue(store, key, values::kCustomTimeType) == 5 || context.table.FindByName(key) >= 0) {
    return true;
  }
  // Records that survived the compaction may already fill every slot.
  if (context.table.count() >= TTList::kSlots) return TableFull(context, key);
  if (!LoadRecord(context, key, context.table.count())) return true;
  // The count rises only after a successful load, so a slot whose load failed or raised is used
  // for the next job.
  context.table.set_count(context.table.count() + 1);
  // The 501st record brings the count to 501, past the limit of 500, and stays in the table while
  // the build ends.
  if (context.table.count() > kMaxJobRecords) return TableFull(context, key);
  return true;
}

}  // namespace

void RebuildJobList(ServiceContext& context) {
  StoreSnapshot snapshot(context.source);
  context.job_keys.clear();
  {
    TBrellRegIniFile store(context.source, context.JobGroupKey());
    store.ListSubkeys(&context.job_keys);
    store.ClosePath();
  }
  context.descriptors.clear();
  if (!context.job_keys.empty()) {
    TBrellRegIniFile store(context.source, context.JobGroupKey());
    for (const std::string& key : context.job_keys) AddDescriptor(context, store, key);
  }
  BuildTodaysList(context);
}

void BuildTodaysList(ServiceContext& context) {
  StoreSnapshot snapshot(context.source);
  context.table.Compact();
  // Read once, so the whole pass is judged by the same date even when midnight passes meanwhile.
  TodayDate today = TodayDate::From(context.clock->Now());
  if (context.job_keys.empty()) return;
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  for (const std::string& key : context.job_keys) {
    try {
      if (!ConsiderJob(context, store, key, today)) break;
    } catch (const ERegistryException& error) {
      context.log.Log(error.what(), key);
    }
  }
}

}  // namespace vx
