/*
 * Copies a hive in two ways: page by page through SQLite's backup API, or key by key between two
 * backends of whatever kind. The second way walks the source tree inside a read transaction and
 * writes each visited key to the target inside a write transaction. The same walk counts the
 * target before the copy, to detect existing content, and after the commit, to check the result.
 */
#include "platform/hive_copy.h"

#include <sqlite3.h>

#include <functional>
#include <vector>

#include "platform/ascii.h"
#include "platform/key_levels.h"

namespace vx {

bool CopyHiveFile(const std::string& from, const std::string& to, std::string* error) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  // The target is opened only once the source has opened, so a missing source leaves no new empty
  // file behind.
  bool ok = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  if (ok) {
    // A writer holding the hive briefly is waited for, as the store does.
    sqlite3_busy_timeout(source, 5000);
    // Step -1 copies all pages in one call. Finish must run even after a failed step to release
    // the backup, so it stands left of `&& ok`; the step's own result still counts because finish
    // does not report a busy or locked step.
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    ok = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (backup != nullptr) ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
  }
  if (!ok) {
    // Backup errors are recorded on the target connection, so it is asked first.
    sqlite3* failed = target != nullptr && sqlite3_errcode(target) != SQLITE_OK ? target : source;
    *error = "cannot copy " + from + ": " +
             (failed != nullptr ? sqlite3_errmsg(failed) : "out of memory");
  }
  // A failed open can still hand out a connection that needs closing; closing null does nothing.
  sqlite3_close(source);
  sqlite3_close(target);
  return ok;
}

namespace {

using KeyVisitor = std::function<bool(const std::vector<std::string>& levels,
                                      const std::vector<RegValue>& values)>;

// Visits the key at `levels` and every key below it, parents first.
bool Walk(HiveBackend* hive, std::vector<std::string>* levels, const KeyVisitor& visit) {
  std::string folded = ToLowerAscii(JoinKeyLevels(*levels, levels->size()));
  bool exists = false;
  std::vector<RegValue> values;
  if (!hive->ReadKey(folded, &exists, &values)) return false;
  if (exists && !visit(*levels, values)) return false;
  for (const std::string& name : hive->ListSubkeys(folded)) {
    levels->push_back(name);
    bool ok = Walk(hive, levels, visit);
    // `levels` is one stack shared by the whole recursion, so the name is popped before the result
    // is checked.
    levels->pop_back();
    if (!ok) return false;
  }
  return true;
}

// A root without values above key A with two values counts as 2 keys and 2 values.
bool Count(HiveBackend* hive, HiveCount* count) {
  *count = HiveCount();
  std::vector<std::string> root;
  return Walk(hive, &root,
              [count](const std::vector<std::string>&, const std::vector<RegValue>& values) {
                ++count->keys;
                count->values += static_cast<int64_t>(values.size());
                return true;
              });
}

// Copies the message before rolling back, and ends only this hive's transaction; the caller ends
// the other one.
bool Fail(HiveBackend* hive, const std::string& what, std::string* error) {
  *error = what + ": " + hive->last_error();
  hive->Rollback();
  return false;
}

}  // namespace

bool CopyHive(HiveBackend* from, HiveBackend* to, bool replace, HiveCount* copied,
              std::string* error) {
  *copied = HiveCount();
  if (!from->Begin(HiveBackend::Transaction::kRead)) return Fail(from, "read the source", error);
  if (!to->Begin(HiveBackend::Transaction::kWrite)) {
    from->Rollback();
    return Fail(to, "write the target", error);
  }
  HiveCount before;
  if (!Count(to, &before)) {
    from->Rollback();
    return Fail(to, "read the target", error);
  }
  // The root counts as a key, so an empty target has 1. With three values in the root alone the
  // counts are 1 and 3, and the refusal reports 0 keys and 3 values.
  if (before.keys > 1 || before.values > 0) {
    if (!replace) {
      from->Rollback();
      to->Rollback();
      *error = "the target already holds " + std::to_string(before.keys - 1) + " keys and " +
               std::to_string(before.values) + " values";
      return false;
    }
    if (!to->DeleteTree("")) {
      from->Rollback();
      return Fail(to, "empty the target", error);
    }
  }
  std::vector<std::string> root;
  bool ok = Walk(from, &root,
                 [&](const std::vector<std::string>& levels, const std::vector<RegValue>& values) {
                   // The root has no levels to create, and its values are written straight to the
                   // empty path.
                   if (!levels.empty() && !to->CreateKey(levels)) return false;
                   std::string folded = ToLowerAscii(JoinKeyLevels(levels, levels.size()));
                   for (const RegValue& value : values) {
                     if (!to->WriteValue(folded, value)) return false;
                   }
                   ++copied->keys;
                   copied->values += static_cast<int64_t>(values.size());
                   return true;
                 });
  // Saved before the rollback, so the message is the one the walk left.
  std::string source_error = from->last_error();
  from->Rollback();
  if (!ok) {
    *error = "copy: " + (to->last_error().empty() ? source_error : to->last_error());
    to->Rollback();
    return false;
  }
  if (!to->Commit()) return Fail(to, "commit the target", error);
  to->Sync();
  HiveCount after;
  // A new transaction makes the count read the committed state.
  if (!to->Begin(HiveBackend::Transaction::kRead)) return Fail(to, "read the target back", error);
  bool counted = Count(to, &after);
  to->Commit();
  if (!counted || after.keys != copied->keys || after.values != copied->values) {
    *error = "the target holds " + std::to_string(after.keys) + " keys and " +
             std::to_string(after.values) + " values after copying " +
             std::to_string(copied->keys) + " and " + std::to_string(copied->values);
    return false;
  }
  return true;
}

}  // namespace vx
