#include "runtime/job_table.h"

#include <algorithm>
#include <utility>

namespace vx {

int TTList::FindByName(std::string_view name) const {
  int last = std::min<int>(count_, kSlots - 1);
  for (int slot = 0; slot <= last; ++slot) {
    if (slots_[slot].JobName == name) return slot;
  }
  return -1;
}

int TTList::Compact() {
  int kept = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    TList& record = slots_[slot];
    // An every-N-minutes job also keeps its minute counter, or a refresh more
    // frequent than its interval would hold it back for good.
    bool survives =
        !record.JobName.empty() && (record.State == kJobRunning || record.RetryNumber > 0 ||
                                    (record.CustomTimeType == 3 && record.MinuteCounter > 0));
    if (!survives) continue;
    if (record.State == kJobRunning) record.JobType = kCarriedOverJobType;
    if (slot != kept) slots_[kept] = std::move(record);
    ++kept;
  }
  for (int slot = kept; slot < kSlots; ++slot) ClearSlot(slot);
  count_ = static_cast<uint16_t>(kept);
  return kept;
}

}  // namespace vx
