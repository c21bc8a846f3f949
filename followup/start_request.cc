/*
 * Marks a job's record to run, first appending the record to the table when only the descriptor
 * list has the job.
 */
#include "followup/start_request.h"

#include "runtime/job_loader.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

void MarkToRun(ServiceContext& context, TList& record, StartKind kind) {
  record.RunNow = true;
  // Clears a countdown left by an earlier request, which kNow would otherwise keep.
  record.PrestartCountdown = 0;
  if (kind != StartKind::kNow) {
    TBrellRegIniFile store(context.source, context.JobGroupKey());
    record.PrestartCountdown = ReadValue(store, record.JobName, values::kPreStartDelay);
  }
}

}  // namespace

bool StartRequest(ServiceContext& context, const std::string& job_name, StartKind kind) {
  int slot = context.table.FindByName(job_name);
  if (slot >= 0 && slot < context.table.count()) {
    MarkToRun(context, context.table[slot], kind);
    return true;
  }
  int free_slot = context.table.count();
  if (DescriptorIndex(context, job_name) < 0 || free_slot >= TTList::kSlots) return false;
  context.table.ClearSlot(free_slot);
  if (!LoadRecord(context, job_name, free_slot)) return false;
  MarkToRun(context, context.table[free_slot], kind);
  // The count rises last, so a failed load or a throwing read leaves the new slot uncounted and
  // the next request reuses it.
  context.table.set_count(free_slot + 1);
  return true;
}

}  // namespace vx
