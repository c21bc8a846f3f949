/*
 * Stores the new hold first, then sets it in the loaded records, and refreshes the status last
 * because a loaded job's status is worked out from its Hold.
 */
#include "followup/hold_change.h"

#include <algorithm>

#include "followup/job_status_file.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {

void ChangeHold(ServiceContext& context, const std::string& job_name, bool held) {
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  WriteValue(store, job_name, values::kHold, held ? 1 : 0);
  // The cap keeps the inclusive last slot inside the table.
  int last = std::min<int>(context.table.count(), TTList::kSlots - 1);
  for (int slot = 0; slot <= last; ++slot) {
    if (context.table[slot].JobName == job_name) context.table[slot].Hold = held ? 1 : 0;
  }
  RefreshJobStatusAfterHoldChange(context, job_name, held);
}

}  // namespace vx
