#ifndef VANTORIX_STORE_STORE_SOURCE_H_
#define VANTORIX_STORE_STORE_SOURCE_H_

#include <string>

#include "platform/hive.h"
#include "platform/hive_set.h"

namespace vx {

// Where every store of this run reads and writes: chosen once at service start
// and handed to each store that any part of the service opens.
struct StoreSource {
  bool ini_mode = false;
  std::string ini_path;
  Hive hive = Hive::kNone;
  // The hives of the home; not owned. Used in registry mode.
  HiveSet* hives = nullptr;
};

// The key below the hive that holds all global sections and the job groups.
inline constexpr char kRootKey[] = "Software\\Brell Software\\Vantorix";

// The section of the service's state and the editor's change signal.
inline constexpr char kNtService[] = "NT Service";

}  // namespace vx

#endif  // VANTORIX_STORE_STORE_SOURCE_H_
