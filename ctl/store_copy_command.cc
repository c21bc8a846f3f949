/*
 * Moves a home's store between SQLite and PostgreSQL by copying its hives one after another and
 * then pointing the store configuration at the new place. Everything that can be refused from the
 * arguments and the configuration is checked before the first hive is opened. The configuration is
 * written last, so a copy that fails halfway leaves the home on its old store.
 */
#include "ctl/store_copy_command.h"

#include <ostream>

#include "ctl/reg_commands.h"
#include "platform/hive_copy.h"
#include "platform/hive_set.h"
#include "platform/store_config.h"

namespace vx {
namespace {

// rfind with position 0 can match only at the start, which makes it a prefix test.
bool IsPostgresUri(const std::string& text) {
  return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

}  // namespace

int StoreCopyCommand(const std::string& home, const std::string& to,
                     const std::string& password_file, bool replace, std::ostream& out,
                     std::ostream& err) {
  std::string error;
  StoreConfig source;
  if (!ReadStoreConfig(home, &source, &error)) {
    err << "vxctl: " << error << "\n";
    return kExitStoreError;
  }
  StoreConfig target;
  if (to == "sqlite") {
    target.backend = StoreConfig::Backend::kSqlite;
  } else if (IsPostgresUri(to)) {
    target = StoreConfig{StoreConfig::Backend::kPostgresql, to, password_file};
  } else {
    err << "vxctl: --to takes a postgresql:// URI or sqlite, not '" << to << "'\n";
    return kExitUsage;
  }
  // Only the kind of backend is compared, so going from one PostgreSQL database to another is
  // refused as well.
  if (target.backend == source.backend) {
    err << "vxctl: the store of " << home << " is on " << (to == "sqlite" ? "SQLite" : "PostgreSQL")
        << " already\n";
    return kExitUsage;
  }
  if (!CheckStoreConfig(target, &error)) {
    err << "vxctl: " << error << "\n";
    return kExitUsage;
  }
  for (Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser, Hive::kClassesRoot, Hive::kUsers,
                    Hive::kCurrentConfig}) {
    // The two hives every home has are made if missing, as any use makes them;
    // the others exist only where an administrator made them.
    bool always = hive == Hive::kLocalMachine || hive == Hive::kCurrentUser;
    std::unique_ptr<HiveBackend> from = OpenHiveBackend(source, home, hive, always, &error);
    if (from == nullptr && !always) continue;
    std::unique_ptr<HiveBackend> into;
    // The target hive is created if missing, whichever hive it is, since there is now a source to
    // fill it from.
    if (from != nullptr) into = OpenHiveBackend(target, home, hive, true, &error);
    HiveCount count;
    if (from == nullptr || into == nullptr ||
        !CopyHive(from.get(), into.get(), replace, &count, &error)) {
      // Hives copied in earlier rounds stay in the target, which is why a second try may need
      // --replace.
      err << "vxctl: " << HiveLongName(hive) << ": " << error
          << (replace ? "" : " (--replace empties a target hive first)") << "\n";
      err << "vxctl: store.conf is unchanged\n";
      return kExitStoreError;
    }
    out << HiveLongName(hive) << ": " << count.keys << " keys, " << count.values << " values\n";
  }
  // The switch itself: until this succeeds the home goes on using the source, which the copy does
  // not remove.
  if (!WriteStoreConfig(home, target, &error)) {
    err << "vxctl: " << error << "\n";
    return kExitStoreError;
  }
  out << StoreConfigFile(home) << " now uses " << (to == "sqlite" ? "the SQLite files" : to)
      << "\n";
  return kExitOk;
}

}  // namespace vx
