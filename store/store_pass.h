#ifndef VANTORIX_STORE_STORE_PASS_H_
#define VANTORIX_STORE_STORE_PASS_H_

#include "platform/hive_database.h"
#include "store/store_source.h"

namespace vx {

// For the life of the object, the writes of every store on `source` gather into
// the pass's transaction (registry mode; INI files write at once): reads come
// from memory refreshed at the pass's start, the writes are committed at the
// commit points and at the end, and the end syncs them once. A pass begun
// inside another commits what the outer one wrote so far, so a long job that
// pumps holds no write lock while it works.
class StorePass {
 public:
  explicit StorePass(const StoreSource& source);
  ~StorePass();
  StorePass(const StorePass&) = delete;
  StorePass& operator=(const StorePass&) = delete;

 private:
  HiveDatabase* database_ = nullptr;
};

// A commit point of the running pass: what it wrote so far is committed
// (without a sync) before anything outside the service can act on it, such as
// a job's program or handler starting, or before a long job works on between
// two pumps. After a kill of the service the next run finds these writes.
void CommitStoreWrites(const StoreSource& source);

}  // namespace vx

#endif  // VANTORIX_STORE_STORE_PASS_H_
