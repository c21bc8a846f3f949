#ifndef VANTORIX_PLATFORM_HIVE_DATABASE_H_
#define VANTORIX_PLATFORM_HIVE_DATABASE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reg_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vx {

// One registry hive kept in one SQLite file: a tree of keys, each with named,
// typed values. Key paths are absolute below the hive root and use "\" between
// levels ("Software\Brell Software\Vantorix"); "" is the root itself. Key and
// value names compare without regard to ASCII case and keep the case they were
// created with.
//
// Nothing is cached in the process: every read is one statement and so sees one
// committed state, and every write is one transaction, so another process (the
// service, vxctl, a script) never sees half a change and a write that returned
// survives a crash of its writer. Not thread-safe; one object per process and
// file is meant to be shared by the short-lived stores (see HiveSet).
class HiveDatabase {
 public:
  // Opens the hive file. With `create` a missing file is created (mode 0600, as
  // it holds job settings and scrambled passwords); without it a missing file
  // fails. On failure returns null and sets `error`.
  static std::unique_ptr<HiveDatabase> Open(const std::string& file, bool create,
                                            std::string* error);
  ~HiveDatabase();
  HiveDatabase(const HiveDatabase&) = delete;
  HiveDatabase& operator=(const HiveDatabase&) = delete;

  bool KeyExists(std::string_view path);
  // Creates the key and every missing level above it.
  bool CreateKey(std::string_view path);
  // Deletes the key with all its subkeys and values; true also when it was missing.
  bool DeleteTree(std::string_view path);

  // nullopt when the key or the value does not exist (or the file cannot be read).
  std::optional<RegValue> ReadValue(std::string_view path, std::string_view name);
  // Creates the key levels as needed. An existing value keeps its name's case.
  bool WriteValue(std::string_view path, const RegValue& value);
  // True also when the value was missing; false when the key is missing.
  bool DeleteValue(std::string_view path, std::string_view name);

  // Subkey names in case-insensitive order (upper-case folding, as the registry
  // enumerates them); empty when the key is missing.
  std::vector<std::string> ListSubkeys(std::string_view path);
  // Values in case-insensitive name order.
  std::vector<RegValue> ListValues(std::string_view path);

  // Groups the writes that follow into one transaction, so a batch (an import)
  // is kept whole or not at all. Writes inside a batch do not commit by
  // themselves; EndBatch(true) commits, EndBatch(false) rolls everything back.
  // EndBatch returns whether that outcome happened (a failed write in the batch
  // turns a commit into a rollback and false).
  bool BeginBatch();
  bool EndBatch(bool commit);

  // Makes the reads that follow share one snapshot of the hive until
  // EndSnapshot(): a rebuild that reads thousands of values sees one state and
  // pays for taking it once. A write inside joins the snapshot's transaction
  // and is committed by EndSnapshot(). False (and nothing happens) inside a
  // batch or another snapshot.
  bool BeginSnapshot();
  void EndSnapshot();

  const std::string& last_error() const { return last_error_; }

 private:
  class Statement;
  explicit HiveDatabase(sqlite3* db);

  bool Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  bool BeginWrite();
  bool EndWrite(bool ok);
  bool CreateKeyLevels(const std::vector<std::string>& levels);
  bool Fail(const char* context);

  sqlite3* db_;
  std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
  bool in_batch_ = false;
  bool in_snapshot_ = false;
  bool batch_failed_ = false;
  std::string last_error_;
};

// Splits a key path into its levels, dropping empty ones ("a\\b\" is a, b).
std::vector<std::string> SplitKeyLevels(std::string_view path);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_DATABASE_H_
