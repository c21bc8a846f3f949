/*
 * Tracks a selected hive and an optional current key, and resolves paths against them for the
 * database. The current key is only a remembered path with no handle behind it, so ListSubkeys
 * looks the path up again on each call.
 */
#include "store/registry.h"

#include "store/storable.h"

namespace vx {

TRegistry::TRegistry(HiveSet* hives) : hives_(hives) {}

void TRegistry::SetRoot(Hive hive) {
  if (hive == hive_) return;
  hive_ = hive;
  ClosePath();
}

HiveDatabase* TRegistry::Database() { return hives_ == nullptr ? nullptr : hives_->Get(hive_); }

std::string_view TRegistry::ResolvePath(std::string_view path, std::string* storage) const {
  // Only one leading backslash is dropped. The returned view may point into path, current_path_ or
  // storage, so it must not outlive them.
  if (!path.empty() && path.front() == '\\') return path.substr(1);
  if (!has_current_key_) return path;
  if (path.empty()) return current_path_;
  if (current_path_.empty()) return path;
  storage->assign(current_path_);
  storage->push_back('\\');
  storage->append(path);
  return *storage;
}

bool TRegistry::OpenPath(std::string_view path, bool create) {
  HiveDatabase* database = Database();
  if (database == nullptr) return false;
  std::string storage;
  std::string_view resolved = ResolvePath(path, &storage);
  // Only a key about to be created needs its path checked; most exist.
  bool opened = database->KeyExists(resolved) ||
                (create && KeyPathFault(resolved).empty() && database->CreateKey(resolved));
  if (!opened) return false;
  // The view may point into current_path_ itself, so a separate string is built before the
  // assignment.
  current_path_ = std::string(resolved);
  has_current_key_ = true;
  return true;
}

void TRegistry::ClosePath() {
  has_current_key_ = false;
  current_path_.clear();
}

void TRegistry::ListSubkeys(std::vector<std::string>* list) {
  list->clear();
  HiveDatabase* database = Database();
  if (database == nullptr || !has_current_key_) return;
  *list = database->ListSubkeys(current_path_);
}

}  // namespace vx
