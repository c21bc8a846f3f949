#ifndef VANTORIX_PLATFORM_HIVE_SET_H_
#define VANTORIX_PLATFORM_HIVE_SET_H_

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/hive.h"
#include "platform/hive_backend.h"
#include "platform/hive_database.h"
#include "platform/store_config.h"

namespace vx {

// The hives of one home directory, each a file "<home>/<HIVE LONG NAME>.db",
// or on the PostgreSQL server that "<home>/store.conf" names (StoreConfig). Holds one open
// connection per hive for the whole process, which the short-lived stores borrow.
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are created on first use, as a fresh installation has
// them; the other roots exist only where an administrator created them, and a missing one cannot be
// opened.
class HiveSet {
 public:
  explicit HiveSet(std::string home);

  // Null when the hive is kNone, store.conf is unusable, or the hive is missing
  // or unusable. With
  // `create_any`, a missing hive of any root is created (vxctl writes).
  HiveDatabase* Get(Hive hive, bool create_any = false);

  // Copies the hive, wherever the home keeps it, into the new SQLite file
  // `file` (a plan's copy of the home). True, and no file made, when the home
  // has no such hive; false with last_error() when the copy failed.
  bool CopyToFile(Hive hive, const std::string& file);

  std::string FileOf(Hive hive) const;
  const std::string& home() const { return home_; }
  // Why the last Get failed, for messages.
  const std::string& last_error() const { return last_error_; }

 private:
  // store.conf, read at the first use.
  const StoreConfig* Config();

  std::string home_;
  std::optional<StoreConfig> config_;
  std::map<Hive, std::unique_ptr<HiveDatabase>> open_;
  std::string last_error_;
};

// "<home>/<HIVE LONG NAME>.db", where a SQLite home keeps the hive.
std::string HiveFileOf(const std::string& home, Hive hive);

// The hive `hive` where `config` keeps the home's hives. Without `create` a
// missing hive fails. Null with the reason in `error` when it cannot be opened.
std::unique_ptr<HiveBackend> OpenHiveBackend(const StoreConfig& config, const std::string& home,
                                             Hive hive, bool create, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_SET_H_
