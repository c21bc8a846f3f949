#ifndef VANTORIX_CTL_REG_COMMANDS_H_
#define VANTORIX_CTL_REG_COMMANDS_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "ctl/reg_file.h"
#include "platform/hive_set.h"

namespace vx {

// Exit codes of vxctl.
enum CtlExit : int {
  kExitOk = 0,
  kExitNotFound = 1,
  kExitUsage = 2,
  // The store itself failed (a locked or unreadable hive).
  kExitStoreError = 3,
};

// The "vxctl store" commands on the hives of one home. Each writes its result to
// `out`, its errors to `err`, and returns a CtlExit code. KEY texts carry a hive
// prefix (HKLM\..., HKEY_LOCAL_MACHINE\...).
class RegCommands {
 public:
  RegCommands(HiveSet* hives, std::ostream& out, std::ostream& err)
      : hives_(hives), out_(out), err_(err) {}

  int Get(const std::string& key, const std::string& name);
  // `type` is REG_SZ, REG_EXPAND_SZ or REG_DWORD; a DWORD is decimal or 0x-hex.
  int Set(const std::string& key, const std::string& name, const std::string& value,
          const std::string& type);
  // Without a name, the key with everything below it.
  int Delete(const std::string& key, const std::string* name);
  // Subkeys (each followed by "\"), then values: name, type and data, tab-separated.
  int List(const std::string& key);
  // The key and its whole tree; `file` "-" is standard output. A file is
  // replaced by a new one of mode 0600, as it may hold scrambled passwords.
  int Export(const std::string& key, const std::string& file, RegFileFormat format);
  // All of the file or nothing: it is parsed whole before anything is written,
  // and each hive it touches takes its changes in one transaction.
  int Import(const std::string& file);

  // The keys that the commands so far have changed, for the change signal.
  const std::vector<KeyPath>& written_keys() const { return written_keys_; }

 private:
  // The key's hive database, or null after reporting why.
  HiveDatabase* Open(const std::string& key_text, bool create, KeyPath* key);
  // Open for a key that must exist; kExitOk or the code to return.
  int OpenExistingKey(const std::string& key_text, KeyPath* key, HiveDatabase** hive);
  int StoreError(HiveDatabase* hive);

  HiveSet* hives_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<KeyPath> written_keys_;
};

// How vxctl shows a value's data: text as it is (up to its NUL), DWORD and
// QWORD in decimal, everything else as hex bytes.
std::string ShowValueData(const RegValue& value);
std::string RegTypeName(uint32_t type);

// Appends `key` and every key below it, parents before their subkeys, each with its values.
void CollectTree(HiveDatabase* hive, const KeyPath& key, std::vector<RegExportKey>* keys);

}  // namespace vx

#endif  // VANTORIX_CTL_REG_COMMANDS_H_
