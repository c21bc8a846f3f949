#include "platform/hive_database.h"

#include <algorithm>
#include <functional>

#include "platform/ascii.h"
#include "platform/sqlite_hive_backend.h"

namespace vx {
namespace {

unsigned char Folded(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// True when `path` is `ancestor` or lies below it, in any letter case.
bool IsAtOrBelow(std::string_view path, std::string_view ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() < ancestor.size() ||
      !EqualsIgnoreAsciiCase(path.substr(0, ancestor.size()), ancestor)) {
    return false;
  }
  return path.size() == ancestor.size() || path[ancestor.size()] == '\\';
}

}  // namespace

size_t HiveDatabase::FoldedHash::operator()(std::string_view text) const {
  // Every read hashes a full key path of fifty characters and more: folded a
  // chunk at a time and hashed a word at a time, not a byte at a time.
  char chunk[128];
  size_t hash = text.size();
  for (size_t at = 0; at < text.size(); at += sizeof chunk) {
    size_t length = std::min(sizeof chunk, text.size() - at);
    for (size_t i = 0; i < length; ++i) chunk[i] = static_cast<char>(Folded(text[at + i]));
    hash = hash * 1099511628211ull ^ std::hash<std::string_view>{}({chunk, length});
  }
  return hash;
}

bool HiveDatabase::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsIgnoreAsciiCase(a, b);
}

bool HiveDatabase::FoldedLess::operator()(std::string_view a, std::string_view b) const {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]);
  }
  return a.size() < b.size();
}

std::unique_ptr<HiveDatabase> HiveDatabase::Open(const std::string& file, bool create,
                                                 std::string* error) {
  std::unique_ptr<HiveBackend> backend = OpenSqliteHive(file, create, error);
  if (backend == nullptr) return nullptr;
  return std::make_unique<HiveDatabase>(std::move(backend));
}

HiveDatabase::HiveDatabase(std::unique_ptr<HiveBackend> backend) : backend_(std::move(backend)) {}

HiveDatabase::~HiveDatabase() {
  if (in_batch_) {
    backend_->Rollback();
    return;
  }
  // What a pass gathered is kept, as its end would have kept it.
  Commit();
  Sync();
}

void HiveDatabase::Forget() { keys_.clear(); }

void HiveDatabase::Refresh() {
  std::optional<int64_t> version = backend_->ChangeCounter();
  if (!version || version != seen_version_) Forget();
  seen_version_ = version;
}

HiveDatabase::Key* HiveDatabase::Find(std::string_view path) {
  // Outside a pass and a transaction every read looks for other connections' commits.
  if (passes_ == 0 && open_ == Held::kNone) Refresh();
  auto kept = keys_.find(path);
  if (kept != keys_.end()) return &kept->second;
  Key key;
  std::vector<RegValue> values;
  if (!backend_->ReadKey(ToLowerAscii(path), &key.exists, &values)) {
    last_error_ = backend_->last_error();
    return nullptr;
  }
  for (RegValue& value : values) {
    std::string name = value.name;
    key.values.emplace(std::move(name), std::move(value));
  }
  return &keys_.emplace(std::string(path), std::move(key)).first->second;
}

bool HiveDatabase::BeginWrite() {
  if (open_ != Held::kNone) return !(in_batch_ && batch_failed_);
  if (!backend_->Begin(HiveBackend::Transaction::kWrite)) {
    last_error_ = backend_->last_error();
    return false;
  }
  open_ = Held::kWrite;
  // Another connection may have committed since the last look; holding the
  // lock, this look is the last one needed until the commit.
  Refresh();
  return true;
}

bool HiveDatabase::EndWrite(bool ok) {
  if (ok) {
    open_ = Held::kWrite;
  } else {
    last_error_ = backend_->last_error();
    Forget();
    if (in_batch_) batch_failed_ = true;
  }
  if (in_batch_ || in_snapshot_ || passes_ > 0) return ok;
  if (!ok) {
    backend_->Rollback();
    open_ = Held::kNone;
    return false;
  }
  return Commit() && Sync();
}

bool HiveDatabase::Commit() {
  if (open_ == Held::kNone) return true;
  bool wrote = open_ == Held::kWrite;
  open_ = Held::kNone;
  if (!backend_->Commit()) {
    last_error_ = backend_->last_error();
    backend_->Rollback();
    Forget();
    return false;
  }
  unsynced_ = unsynced_ || wrote;
  return true;
}

bool HiveDatabase::Sync() {
  if (!unsynced_) return true;
  unsynced_ = false;
  if (backend_->Sync()) return true;
  last_error_ = backend_->last_error();
  return false;
}

bool HiveDatabase::CommitWrites() {
  if (in_batch_ || in_snapshot_ || open_ != Held::kWrite) return true;
  return Commit();
}

void HiveDatabase::BeginPass() {
  CommitWrites();
  ++passes_;
  if (open_ == Held::kNone) Refresh();
}

void HiveDatabase::EndPass() {
  CommitWrites();
  if (passes_ > 0) --passes_;
  Sync();
}

void HiveDatabase::KeepCreated(const std::vector<std::string>& levels) {
  for (size_t depth = 0; depth <= levels.size(); ++depth) {
    auto kept = keys_.find(JoinKeyLevels(levels, depth));
    if (kept != keys_.end()) kept->second.exists = true;
  }
}

bool HiveDatabase::KeyExists(std::string_view path) {
  std::string storage;
  Key* key = Find(TidyKeyPath(path, &storage));
  return key != nullptr && key->exists;
}

bool HiveDatabase::CreateKey(std::string_view path) {
  if (KeyExists(path)) return true;
  std::vector<std::string> levels = SplitKeyLevels(path);
  if (!BeginWrite()) return false;
  bool ok = backend_->CreateKey(levels);
  if (ok) KeepCreated(levels);
  return EndWrite(ok);
}

bool HiveDatabase::DeleteTree(std::string_view path) {
  std::string storage;
  std::string_view tidy = TidyKeyPath(path, &storage);
  if (!BeginWrite()) return false;
  bool ok = backend_->DeleteTree(ToLowerAscii(tidy));
  if (ok) {
    // Read again when asked for, from inside this transaction.
    std::erase_if(keys_, [&](const auto& kept) { return IsAtOrBelow(kept.first, tidy); });
  }
  return EndWrite(ok);
}

std::optional<RegValue> HiveDatabase::ReadValue(std::string_view path, std::string_view name) {
  const RegValue* value = FindValue(path, name);
  if (value == nullptr) return std::nullopt;
  return *value;
}

const RegValue* HiveDatabase::FindValue(std::string_view path, std::string_view name) {
  std::string storage;
  Key* key = Find(TidyKeyPath(path, &storage));
  if (key == nullptr) return nullptr;
  auto value = key->values.find(name);
  return value == key->values.end() ? nullptr : &value->second;
}

bool HiveDatabase::WriteValue(std::string_view path, const RegValue& value) {
  std::string storage;
  std::string_view tidy = TidyKeyPath(path, &storage);
  if (!BeginWrite()) return false;
  // Most writes go to a key that is kept and exists: no lookup in the hive.
  Key* key = Find(tidy);
  bool ok = key != nullptr;
  if (ok && !key->exists) {
    std::vector<std::string> levels = SplitKeyLevels(tidy);
    ok = backend_->CreateKey(levels);
    if (ok) KeepCreated(levels);
  }
  if (!ok) return EndWrite(false);
  return EndWrite(Store(tidy, key, value));
}

bool HiveDatabase::UpdateValue(std::string_view path, const RegValue& value) {
  std::string storage;
  std::string_view tidy = TidyKeyPath(path, &storage);
  if (!BeginWrite()) return false;
  Key* key = Find(tidy);
  if (key == nullptr) return EndWrite(false);
  // A missing key is no failed write: a batch or pass around it goes on as it was.
  if (!key->exists) {
    if (!in_batch_ && !in_snapshot_ && passes_ == 0) {
      backend_->Rollback();
      open_ = Held::kNone;
    }
    return false;
  }
  return EndWrite(Store(tidy, key, value));
}

bool HiveDatabase::Store(std::string_view path, Key* key, const RegValue& value) {
  auto [stored, added] = key->values.try_emplace(value.name, value);
  // Inside the transaction what is kept is what the hive holds: a value written
  // again as it is (a job's last status, today's date) costs no statement.
  if (!added && stored->second.type == value.type && stored->second.data == value.data) {
    return true;
  }
  bool ok = backend_->WriteValue(ToLowerAscii(path), value);
  if (ok && !added) {
    stored->second.type = value.type;
    stored->second.data = value.data;
  }
  return ok;
}

bool HiveDatabase::DeleteValue(std::string_view path, std::string_view name) {
  std::string storage;
  std::string_view tidy = TidyKeyPath(path, &storage);
  if (!KeyExists(tidy)) return false;
  if (!BeginWrite()) return false;
  bool ok = backend_->DeleteValue(ToLowerAscii(tidy), ToLowerAscii(name));
  if (ok) {
    auto kept = keys_.find(tidy);
    if (kept != keys_.end()) kept->second.values.erase(std::string(name));
  }
  return EndWrite(ok);
}

std::vector<std::string> HiveDatabase::ListSubkeys(std::string_view path) {
  std::string storage;
  return backend_->ListSubkeys(ToLowerAscii(TidyKeyPath(path, &storage)));
}

std::vector<RegValue> HiveDatabase::ListValues(std::string_view path) {
  std::vector<RegValue> values;
  std::string storage;
  Key* key = Find(TidyKeyPath(path, &storage));
  if (key == nullptr) return values;
  for (const auto& [name, value] : key->values) values.push_back(value);
  std::sort(values.begin(), values.end(),
            [](const RegValue& a, const RegValue& b) { return RegistryNameLess(a.name, b.name); });
  return values;
}

bool HiveDatabase::BeginBatch() {
  if (in_batch_ || in_snapshot_) return false;
  // The pass's writes so far are kept whatever becomes of the batch.
  CommitWrites();
  if (!BeginWrite()) return false;
  in_batch_ = true;
  batch_failed_ = false;
  return true;
}

bool HiveDatabase::EndBatch(bool commit) {
  if (!in_batch_) return false;
  in_batch_ = false;
  if (!commit || batch_failed_) {
    backend_->Rollback();
    open_ = Held::kNone;
    Forget();
    return !commit;
  }
  bool ok = Commit();
  return (passes_ > 0 || Sync()) && ok;
}

bool HiveDatabase::BeginSnapshot() {
  if (in_batch_ || in_snapshot_) return false;
  if (open_ == Held::kNone) {
    if (!backend_->Begin(HiveBackend::Transaction::kRead)) {
      last_error_ = backend_->last_error();
      return false;
    }
    open_ = Held::kRead;
    // The look that starts the snapshot: what is kept agrees with it from here on.
    Refresh();
  }
  in_snapshot_ = true;
  return true;
}

void HiveDatabase::EndSnapshot() {
  if (!in_snapshot_) return;
  in_snapshot_ = false;
  Commit();
  if (passes_ == 0) Sync();
}

}  // namespace vx
