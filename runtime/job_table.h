#ifndef VANTORIX_RUNTIME_JOB_TABLE_H_
#define VANTORIX_RUNTIME_JOB_TABLE_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/job_record.h"

namespace vx {

// The job table: a fixed array of 501 records, slots 0 to 500, of which slots
// 0 to count - 1 are in use and scanned by the tick in slot order. Records move
// only in Compact(); other parts address a record by its slot number.
class TTList {
 public:
  static constexpr int kSlots = 501;

  TList& operator[](int slot) { return slots_[slot]; }
  const TList& operator[](int slot) const { return slots_[slot]; }
  uint16_t count() const { return count_; }
  void set_count(uint16_t count) { count_ = count; }

  // Every field of the slot to zero, false or empty.
  void ClearSlot(int slot) { slots_[slot] = TList{}; }

  // The first slot from 0 to count (inclusive, so a record being loaded into
  // the next free slot is found too) whose JobName equals `name` exactly; -1
  // when there is none.
  int FindByName(std::string_view name) const;

  // Keeps the records still busy from before (running, waiting for a retry, or
  // counting minutes towards an every-N-minutes start) at the front in their old order, marks the
  // running ones as carried over, clears every other slot and sets the count to the number kept,
  // which is also the first free slot.
  int Compact();

 private:
  std::array<TList, kSlots> slots_;
  uint16_t count_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_JOB_TABLE_H_
