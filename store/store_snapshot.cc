/*
 * Holds a snapshot by object lifetime, and remembers the database only when BeginSnapshot
 * succeeded, so the destructor never ends one it did not begin.
 */
#include "store/store_snapshot.h"

namespace vx {

StoreSnapshot::StoreSnapshot(const StoreSource& source) {
  if (source.ini_mode || source.hives == nullptr) return;
  HiveDatabase* database = source.hives->Get(source.hive);
  if (database != nullptr && database->BeginSnapshot()) database_ = database;
}

StoreSnapshot::~StoreSnapshot() {
  if (database_ != nullptr) database_->EndSnapshot();
}

}  // namespace vx
