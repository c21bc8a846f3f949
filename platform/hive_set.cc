/*
 * Finds where a home keeps its hives and opens, caches or copies them. Get and CopyToFile both
 * start with Config, whose backend choice holds for the whole home, and OpenHiveBackend turns that
 * choice into a SQLite or PostgreSQL connection. Get wraps the connection in a HiveDatabase and
 * keeps it in open_, while CopyToFile works outside that cache. Failures along either path leave
 * their reason in the shared last_error_, so read it before the next call.
 */
#include "platform/hive_set.h"

#include <unistd.h>

#include <utility>

#include "platform/hive_copy.h"
#include "platform/postgres_hive_backend.h"
#include "platform/sqlite_hive_backend.h"

namespace vx {

HiveSet::HiveSet(std::string home) : home_(std::move(home)) {}

std::string HiveSet::FileOf(Hive hive) const { return HiveFileOf(home_, hive); }

std::string HiveFileOf(const std::string& home, Hive hive) {
  return home + "/" + std::string(HiveLongName(hive)) + ".db";
}

HiveDatabase* HiveSet::Get(Hive hive, bool create_any) {
  if (hive == Hive::kNone) {
    last_error_ = "no hive selected";
    return nullptr;
  }
  auto found = open_.find(hive);
  // A hive already open is returned whatever create_any says. Failed opens are not stored, so the
  // next call tries again.
  if (found != open_.end()) return found->second.get();
  bool create = create_any || hive == Hive::kLocalMachine || hive == Hive::kCurrentUser;
  const StoreConfig* config = Config();
  if (config == nullptr) return nullptr;
  std::unique_ptr<HiveBackend> backend =
      OpenHiveBackend(*config, home_, hive, create, &last_error_);
  if (backend == nullptr) return nullptr;
  auto database = std::make_unique<HiveDatabase>(std::move(backend));
  // The map keeps ownership. Adding other hives to a std::map does not move this one, so the
  // pointer stays good as long as its entry.
  return open_.emplace(hive, std::move(database)).first->second.get();
}

const StoreConfig* HiveSet::Config() {
  if (!config_) {
    // Filled as a local first, so a failed read leaves config_ empty and the next call reads the
    // file again.
    StoreConfig config;
    if (!ReadStoreConfig(home_, &config, &last_error_)) return nullptr;
    config_ = config;
  }
  return &*config_;
}

bool HiveSet::CopyToFile(Hive hive, const std::string& file) {
  const StoreConfig* config = Config();
  if (config == nullptr) return false;
  if (config->backend == StoreConfig::Backend::kSqlite) {
    // A file is copied whole by SQLite's backup, much faster than key by key.
    if (::access(FileOf(hive).c_str(), F_OK) != 0) return true;
    return CopyHiveFile(FileOf(hive), file, &last_error_);
  }
  // A hive the database does not hold is not copied, as a hive file that is
  // not there; a database that cannot be read is a failure for the two hives
  // every home has.
  bool always = hive == Hive::kLocalMachine || hive == Hive::kCurrentUser;
  // Opened without create, so copying never adds a hive to the source.
  std::unique_ptr<HiveBackend> from = OpenHiveBackend(*config, home_, hive, false, &last_error_);
  if (from == nullptr) return !always || last_error_.ends_with(kNoSuchHive);
  std::unique_ptr<HiveBackend> into = OpenSqliteHive(file, true, &last_error_);
  HiveCount count;
  return into != nullptr && CopyHive(from.get(), into.get(), false, &count, &last_error_);
}

std::unique_ptr<HiveBackend> OpenHiveBackend(const StoreConfig& config, const std::string& home,
                                             Hive hive, bool create, std::string* error) {
  if (config.backend == StoreConfig::Backend::kPostgresql) {
    return OpenPostgresHive(config.connection, config.password_file,
                            std::string(HiveLongName(hive)), create, error);
  }
  std::string file = HiveFileOf(home, hive);
  if (!create && ::access(file.c_str(), F_OK) != 0) {
    *error = file + ": no such hive";
    return nullptr;
  }
  return OpenSqliteHive(file, create, error);
}

}  // namespace vx
