#ifndef VANTORIX_PLATFORM_HIVE_SET_H_
#define VANTORIX_PLATFORM_HIVE_SET_H_

#include <map>
#include <memory>
#include <string>

#include "platform/hive.h"
#include "platform/hive_database.h"

namespace vx {

// The hives of one home directory, each a file "<home>/<HIVE LONG NAME>.db".
// Holds one open connection per hive for the whole process, which the
// short-lived stores borrow. HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are created
// on first use, as a fresh installation has them; the other roots exist only
// where an administrator created them, and a missing one cannot be opened.
class HiveSet {
 public:
  explicit HiveSet(std::string home);

  // Null when the hive is kNone or its file is missing or unusable. With
  // `create_any`, a missing hive of any root is created (vxctl writes).
  HiveDatabase* Get(Hive hive, bool create_any = false);

  std::string FileOf(Hive hive) const;
  const std::string& home() const { return home_; }
  // Why the last Get failed, for messages.
  const std::string& last_error() const { return last_error_; }

 private:
  std::string home_;
  std::map<Hive, std::unique_ptr<HiveDatabase>> open_;
  std::string last_error_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_SET_H_
