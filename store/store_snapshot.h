#ifndef VANTORIX_STORE_STORE_SNAPSHOT_H_
#define VANTORIX_STORE_STORE_SNAPSHOT_H_

#include "store/store_source.h"

namespace vx {

// For the life of the object, every store on `source` reads one snapshot of the
// hive (registry mode; INI mode reads as always). For work that reads many
// values at once, such as the list rebuild: it sees one consistent state of all
// jobs and takes that state once instead of once per value.
class StoreSnapshot {
 public:
  explicit StoreSnapshot(const StoreSource& source);
  ~StoreSnapshot();
  StoreSnapshot(const StoreSnapshot&) = delete;
  StoreSnapshot& operator=(const StoreSnapshot&) = delete;

 private:
  HiveDatabase* database_ = nullptr;
};

}  // namespace vx

#endif  // VANTORIX_STORE_STORE_SNAPSHOT_H_
