#ifndef VANTORIX_PLATFORM_HIVE_BACKEND_H_
#define VANTORIX_PLATFORM_HIVE_BACKEND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reg_value.h"

namespace vx {

// Where a hive's keys and values are kept: every statement of the store's
// database goes through here, so another database can stand in for SQLite
// without the store's users noticing. Paths are below the hive root with "\"
// between levels; `folded` paths and names are already in lower case (ASCII),
// as the backend compares them. Not thread-safe: one object per connection.
//
// Transactions: writes happen only inside one. Begin(kWrite) takes
// the write lock at once (other writers wait for it); Begin(kRead) makes the
// reads that follow see one state until Commit. Commit makes a transaction
// survive a crash of this process; only Sync makes every commit so far survive
// a power loss as well.
class HiveBackend {
 public:
  enum class Transaction { kRead, kWrite };

  virtual ~HiveBackend() = default;

  // Whether the key exists and its values in folded-name order; false when
  // the hive cannot be read.
  virtual bool ReadKey(std::string_view folded_path, bool* exists,
                       std::vector<RegValue>* values) = 0;
  // Subkey names in case-insensitive order (upper-case folding, as the
  // registry enumerates them); empty when the key is missing.
  virtual std::vector<std::string> ListSubkeys(std::string_view folded_path) = 0;

  // A write inside Begin(kRead) turns it into a write transaction.
  // Creates the key and every missing level above it; `levels` keep the
  // spelling a new key is created with.
  virtual bool CreateKey(const std::vector<std::string>& levels) = 0;
  // Into an existing key (CreateKey first). An existing value keeps its name's case.
  virtual bool WriteValue(std::string_view folded_path, const RegValue& value) = 0;
  virtual bool DeleteValue(std::string_view folded_path, std::string_view folded_name) = 0;
  // The key with everything below it; "" empties the hive but keeps its root.
  virtual bool DeleteTree(std::string_view folded_path) = 0;

  virtual bool Begin(Transaction kind) = 0;
  virtual bool Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool Sync() = 0;

  // A number that changes whenever another connection committed a change,
  // and never for this connection's own commits; nullopt when it cannot be read.
  virtual std::optional<int64_t> ChangeCounter() = 0;

  virtual const std::string& last_error() const = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_BACKEND_H_
