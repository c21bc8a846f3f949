#ifndef VANTORIX_STORE_REGISTRY_H_
#define VANTORIX_STORE_REGISTRY_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/hive.h"
#include "platform/hive_database.h"
#include "platform/hive_set.h"

namespace vx {

// The plain registry operations: select a hive, open and close a key path, list
// subkeys. A path that begins with "\" is absolute (it starts at the hive); any
// other path starts at the current key when one is open, else at the hive.
// Base of TBrellRegIniFile; callers that walk job groups use these directly.
class TRegistry {
 public:
  explicit TRegistry(HiveSet* hives);
  virtual ~TRegistry() = default;

  // Selecting another hive closes the current key.
  void SetRoot(Hive hive);
  Hive root() const { return hive_; }

  // Opens (with `create`, creates) the key; on success it becomes the current
  // key. The current path becomes the path when it was absolute or no key was
  // open, else the old current path, "\" and the path.
  bool OpenPath(std::string_view path, bool create);
  void ClosePath();
  bool has_current_key() const { return has_current_key_; }
  const std::string& current_path() const { return current_path_; }

  // Clears the list and fills it with the current key's subkeys in
  // case-insensitive order; empty when no key is open or it cannot be read.
  void ListSubkeys(std::vector<std::string>* list);

 protected:
  // The hive-relative path that `path` names under the path rule: `path`
  // itself, the current path, or the two joined in `storage`.
  std::string_view ResolvePath(std::string_view path, std::string* storage) const;
  // The selected hive's database, or null when it cannot be opened.
  HiveDatabase* Database();

 private:
  HiveSet* hives_;
  Hive hive_ = Hive::kNone;
  bool has_current_key_ = false;
  // Hive-relative path of the current key, as the caller spelled it.
  std::string current_path_;
};

}  // namespace vx

#endif  // VANTORIX_STORE_REGISTRY_H_
