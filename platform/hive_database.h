#ifndef VANTORIX_PLATFORM_HIVE_DATABASE_H_
#define VANTORIX_PLATFORM_HIVE_DATABASE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/hive_backend.h"
#include "platform/key_levels.h"
#include "platform/reg_value.h"

namespace vx {

// One registry hive: a tree of keys, each with named, typed values, kept by a
// HiveBackend. Key paths are absolute below the hive root and use "\" between
// levels ("Software\Brell Software\Vantorix"); "" is the root itself. Key and
// value names compare without regard to ASCII case and keep the case they were
// created with.
//
// Reads come from memory: each key is read whole from the backend once and
// kept until another connection commits (the backend's change counter), which
// is checked at the start of every pass and before every read outside a pass
// and outside a transaction; this object's own writes update what it keeps.
// So what another process committed before a pass began is what the pass reads.
//
// Writes outside a pass and outside a batch are each one transaction, synced
// before they return, so a write that returned survives even a power loss. A
// value written again with the type and data the hive holds sends no statement
// to the backend.
// Inside a pass they gather into one transaction that is committed at the
// pass's commit points (before a job starts, at every pump, at its end), each
// without a sync; the pass's end syncs once. A commit survives a kill of the
// process at once; a power loss can take what the running pass committed.
//
// Not thread-safe; one object per process and file is meant to be shared by
// the short-lived stores (see HiveSet).
class HiveDatabase {
 public:
  // Opens the SQLite hive file. With `create` a missing file is created; without
  // it a missing file fails. On failure returns null and sets `error`.
  static std::unique_ptr<HiveDatabase> Open(const std::string& file, bool create,
                                            std::string* error);
  explicit HiveDatabase(std::unique_ptr<HiveBackend> backend);
  ~HiveDatabase();
  HiveDatabase(const HiveDatabase&) = delete;
  HiveDatabase& operator=(const HiveDatabase&) = delete;

  bool KeyExists(std::string_view path);
  // Creates the key and every missing level above it.
  bool CreateKey(std::string_view path);
  // Deletes the key with all its subkeys and values; true also when it was missing.
  bool DeleteTree(std::string_view path);

  // nullopt when the key or the value does not exist (or the hive cannot be read).
  std::optional<RegValue> ReadValue(std::string_view path, std::string_view name);
  // The same without a copy: the kept value, valid until the next call on
  // this object; null when missing.
  const RegValue* FindValue(std::string_view path, std::string_view name);
  // Creates the key levels as needed. An existing value keeps its name's case.
  bool WriteValue(std::string_view path, const RegValue& value);
  // The same into a key that exists: false, and nothing written, when it does
  // not. The key is looked for under the write lock, so no other writer
  // removes it in between. Inside a pass the write joins the pass's
  // transaction like any other.
  bool UpdateValue(std::string_view path, const RegValue& value);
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
  // turns a commit into a rollback and false). Inside a pass, BeginBatch
  // commits the pass's writes so far first; a batch's end is then a commit
  // point of the pass. Passes inside a batch commit nothing.
  bool BeginBatch();
  bool EndBatch(bool commit);

  // Makes the reads that follow share one snapshot of the hive until
  // EndSnapshot(): a rebuild that reads thousands of values sees one state. A
  // write inside joins the snapshot's transaction and is committed by
  // EndSnapshot(). False (and nothing happens) inside a batch or another snapshot.
  bool BeginSnapshot();
  void EndSnapshot();

  // A pass of the service (passes nest when a long job pumps): BeginPass
  // commits the enclosing pass's writes, so no write lock is held across a
  // nested pass, and refreshes what is kept in memory; EndPass commits and
  // syncs everything committed since the last sync.
  void BeginPass();
  void EndPass();
  // A commit point: commits the writes gathered so far without a sync (inside
  // a pass; outside one, writes are already committed). Nothing inside a batch
  // or a snapshot. False when the commit failed and the writes were lost.
  bool CommitWrites();

  const std::string& last_error() const { return last_error_; }

 private:
  enum class Held { kNone, kRead, kWrite };

  // Case-insensitive hashing and comparison, so that a path or name is looked
  // up as the caller spelled it.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct FoldedLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // A key as read from the backend, or known to be missing.
  struct Key {
    bool exists = false;
    std::map<std::string, RegValue, FoldedLess> values;
  };

  // Forgets everything kept when another connection committed since the last look.
  void Refresh();
  void Forget();
  // The kept key, read from the backend when it is not kept; null when the
  // backend cannot be read. `path` must be tidy (TidyKeyPath).
  Key* Find(std::string_view path);
  // Takes the write lock before a write; false when it cannot be had.
  bool BeginWrite();
  // After a write: commits and syncs when no pass, batch or snapshot holds
  // the transaction. A failed write forgets what is kept.
  bool EndWrite(bool ok);
  // Writes `value` into the kept `key` (at the tidy `path`) and the backend;
  // false when the backend failed.
  bool Store(std::string_view path, Key* key, const RegValue& value);
  // Marks `levels` and each key above them as existing.
  void KeepCreated(const std::vector<std::string>& levels);
  bool Commit();
  bool Sync();

  std::unique_ptr<HiveBackend> backend_;
  std::unordered_map<std::string, Key, FoldedHash, FoldedEqual> keys_;
  std::optional<int64_t> seen_version_;
  Held open_ = Held::kNone;
  bool in_batch_ = false;
  bool in_snapshot_ = false;
  bool batch_failed_ = false;
  int passes_ = 0;
  // Commits not yet synced.
  bool unsynced_ = false;
  std::string last_error_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_DATABASE_H_
