/*
 * Brackets a pass on the source's hive database by object lifetime. In INI mode, or when there is
 * no database, the pass and the commit both do nothing.
 */
#include "store/store_pass.h"

namespace vx {
namespace {

HiveDatabase* DatabaseOf(const StoreSource& source) {
  if (source.ini_mode || source.hives == nullptr) return nullptr;
  return source.hives->Get(source.hive);
}

}  // namespace

StorePass::StorePass(const StoreSource& source) : database_(DatabaseOf(source)) {
  if (database_ != nullptr) database_->BeginPass();
}

StorePass::~StorePass() {
  if (database_ != nullptr) database_->EndPass();
}

void CommitStoreWrites(const StoreSource& source) {
  if (HiveDatabase* database = DatabaseOf(source)) database->CommitWrites();
}

}  // namespace vx
