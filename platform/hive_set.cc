#include "platform/hive_set.h"

#include <unistd.h>

#include <utility>

namespace vx {

HiveSet::HiveSet(std::string home) : home_(std::move(home)) {}

std::string HiveSet::FileOf(Hive hive) const {
  return home_ + "/" + std::string(HiveLongName(hive)) + ".db";
}

HiveDatabase* HiveSet::Get(Hive hive, bool create_any) {
  if (hive == Hive::kNone) {
    last_error_ = "no hive selected";
    return nullptr;
  }
  auto found = open_.find(hive);
  if (found != open_.end()) return found->second.get();
  bool create = create_any || hive == Hive::kLocalMachine || hive == Hive::kCurrentUser;
  std::string file = FileOf(hive);
  if (!create && ::access(file.c_str(), F_OK) != 0) {
    last_error_ = file + ": no such hive";
    return nullptr;
  }
  std::unique_ptr<HiveDatabase> database = HiveDatabase::Open(file, create, &last_error_);
  if (database == nullptr) return nullptr;
  return open_.emplace(hive, std::move(database)).first->second.get();
}

}  // namespace vx
