/*
 * Carries out the vxctl store commands on the hives of one home. The commands on a single key turn
 * its text into a hive and a path through Open, work on that HiveDatabase and return an exit code,
 * having written the reason for a failure to err. Import takes its keys from a parsed .reg file
 * instead and writes them in one batch per hive. Set, Delete and Import add to written_keys_ only
 * after success, so a failed command leaves the list as it was.
 */
#include "ctl/reg_commands.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "ctl/export_file.h"
#include "platform/hive_database.h"
#include "store/storable.h"

namespace vx {
namespace {

// An empty parent is the root of a hive; its children must not get a leading backslash.
std::string JoinPath(const std::string& parent, const std::string& child) {
  return parent.empty() ? child : parent + "\\" + child;
}

// Reads a whole text as decimal or 0x-hex, "0x10" as 16, and sets value only on success. The first
// character is checked because strtoull would accept a sign or a space. A bare "0x" is too short
// to count as hex and fails as decimal at the x. A number too large even for strtoull comes back
// as its maximum and fails the range check.
bool ParseDword(const std::string& text, uint32_t* value) {
  if (text.empty()) return false;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  if (*digits == '-' || *digits == '+' || *digits == ' ') return false;
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(digits, &end, hex ? 16 : 10);
  if (end == digits || *end != '\0' || parsed > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// Goes from the last byte to the first, so the bytes 02 01 00 00 give 0, 0, 1 and then 1 * 256 + 2
// = 258. The result has room for eight bytes; the callers pass four or eight.
uint64_t LittleEndian(const std::string& bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Refuses the whole file at the first key or value the store would not keep.
void CheckStorable(RegFileParse* parse) {
  // Makes the result look like a failed parse, so Import reports both in the same way. Clearing
  // the keys leaves nothing that could be applied.
  auto refuse = [&](int line, const std::string& fault) {
    parse->ok = false;
    parse->error = "line " + std::to_string(line) + ": " + fault;
    parse->keys.clear();
  };
  for (const RegFileKeyOp& op : parse->keys) {
    // A key that is to be removed stores nothing, so its path need not be storable.
    if (op.remove) continue;
    if (std::string fault = KeyPathFault(op.key.path); !fault.empty()) {
      return refuse(op.line, fault);
    }
    for (const RegFileValueOp& value : op.values) {
      if (std::string fault = ValueFault(value.value); !fault.empty()) {
        return refuse(value.line, fault);
      }
    }
  }
}

}  // namespace

// Recurses with the full path of each child. The key goes in before its children, so an import of
// the exported list meets parents first.
void CollectTree(HiveDatabase* hive, const KeyPath& key, std::vector<RegExportKey>* keys) {
  keys->push_back(RegExportKey{key, hive->ListValues(key.path)});
  for (const std::string& child : hive->ListSubkeys(key.path)) {
    CollectTree(hive, KeyPath{key.hive, JoinPath(key.path, child)}, keys);
  }
}

std::string RegTypeName(uint32_t type) {
  switch (type) {
    case kRegNone:
      return "REG_NONE";
    case kRegSz:
      return "REG_SZ";
    case kRegExpandSz:
      return "REG_EXPAND_SZ";
    case kRegBinary:
      return "REG_BINARY";
    case kRegDword:
      return "REG_DWORD";
    case kRegDwordBigEndian:
      return "REG_DWORD_BIG_ENDIAN";
    case kRegLink:
      return "REG_LINK";
    case kRegMultiSz:
      return "REG_MULTI_SZ";
    case kRegQword:
      return "REG_QWORD";
    default:
      // An unknown type is shown by its number, so listing a key does not fail on it.
      return "REG_TYPE_" + std::to_string(type);
  }
}

// The size is checked along with the type: a DWORD that does not hold exactly four bytes is shown
// as hex like binary data, for example "01,ff". Text without a NUL is shown whole, and empty data
// gives an empty text.
std::string ShowValueData(const RegValue& value) {
  if (value.type == kRegSz || value.type == kRegExpandSz) {
    return value.data.substr(0, value.data.find('\0'));
  }
  if ((value.type == kRegDword && value.data.size() == 4) ||
      (value.type == kRegQword && value.data.size() == 8)) {
    return std::to_string(LittleEndian(value.data));
  }
  std::string hex;
  // Room for a comma, two hex digits and the closing NUL.
  char byte[4];
  for (unsigned char c : value.data) {
    std::snprintf(byte, sizeof byte, hex.empty() ? "%02x" : ",%02x", c);
    hex += byte;
  }
  return hex;
}

// create is handed on to HiveSet, and the commands that only read or delete pass false. The caller
// must check for null before using the result; the message has been written by then.
HiveDatabase* RegCommands::Open(const std::string& key_text, bool create, KeyPath* key) {
  std::string error;
  std::optional<KeyPath> parsed = ParseKeyPath(key_text, &error);
  if (!parsed) {
    err_ << "vxctl: " << error << "\n";
    return nullptr;
  }
  *key = *parsed;
  HiveDatabase* hive = hives_->Get(key->hive, create);
  if (hive == nullptr) err_ << "vxctl: " << hives_->last_error() << "\n";
  return hive;
}

// key and hive may be used only when this returns kExitOk. An unusable key text or hive gives
// kExitUsage, a key that is not there kExitNotFound.
int RegCommands::OpenExistingKey(const std::string& key_text, KeyPath* key, HiveDatabase** hive) {
  *hive = Open(key_text, false, key);
  if (*hive == nullptr) return kExitUsage;
  if (!(*hive)->KeyExists(key->path)) {
    err_ << "vxctl: no key " << FormatKeyPath(*key) << "\n";
    return kExitNotFound;
  }
  return kExitOk;
}

// Call this right after the failed operation, since it reports the hive's last error.
int RegCommands::StoreError(HiveDatabase* hive) {
  err_ << "vxctl: store error: " << hive->last_error() << "\n";
  return kExitStoreError;
}

int RegCommands::Get(const std::string& key_text, const std::string& name) {
  KeyPath key;
  HiveDatabase* hive = Open(key_text, false, &key);
  if (hive == nullptr) return kExitUsage;
  // A missing key and a missing value end in the same message and kExitNotFound.
  std::optional<RegValue> value = hive->ReadValue(key.path, name);
  if (!value) {
    err_ << "vxctl: no value '" << name << "' in " << FormatKeyPath(key) << "\n";
    return kExitNotFound;
  }
  out_ << ShowValueData(*value) << "\n";
  return kExitOk;
}

int RegCommands::Set(const std::string& key_text, const std::string& name, const std::string& value,
                     const std::string& type) {
  RegValue stored{name, kRegSz, value};
  if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
    stored.type = type == "REG_SZ" ? kRegSz : kRegExpandSz;
    // Text is stored with its closing NUL, which ShowValueData cuts off again.
    stored.data.push_back('\0');
  } else if (type == "REG_DWORD") {
    uint32_t number = 0;
    if (!ParseDword(value, &number)) {
      err_ << "vxctl: '" << value << "' is not a DWORD (0 to 4294967295, or 0x hex)\n";
      return kExitUsage;
    }
    stored.type = kRegDword;
    stored.data.clear();
    // Lowest byte first, the order LittleEndian reads back: 258 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) stored.data.push_back(static_cast<char>(number >> (8 * i) & 0xFF));
  } else {
    err_ << "vxctl: unknown type '" << type << "' (REG_SZ, REG_EXPAND_SZ or REG_DWORD)\n";
    return kExitUsage;
  }
  KeyPath key;
  // The type and number have been checked by now, so a wrong one is refused before a hive is asked
  // for with create set.
  HiveDatabase* hive = Open(key_text, true, &key);
  if (hive == nullptr) return kExitUsage;
  std::string fault = KeyPathFault(key.path);
  if (fault.empty()) fault = ValueFault(stored);
  if (!fault.empty()) {
    err_ << "vxctl: " << fault << "\n";
    return kExitUsage;
  }
  if (!hive->WriteValue(key.path, stored)) return StoreError(hive);
  written_keys_.push_back(key);
  return kExitOk;
}

// A null name means the key itself. A pointer to an empty name is still a value, the one List
// shows as (Default).
int RegCommands::Delete(const std::string& key_text, const std::string* name) {
  KeyPath key;
  HiveDatabase* hive = Open(key_text, false, &key);
  if (hive == nullptr) return kExitUsage;
  // Looks before deleting, so that a missing key or value gives kExitNotFound and is not counted
  // as a change.
  bool found =
      name == nullptr ? hive->KeyExists(key.path) : hive->ReadValue(key.path, *name).has_value();
  if (!found) {
    err_ << "vxctl: " << (name == nullptr ? "no key " : "no value '" + *name + "' in ")
         << FormatKeyPath(key) << "\n";
    return kExitNotFound;
  }
  // An empty path is the root of the hive, where deleting the tree would take everything. Single
  // values at the root can still be deleted.
  if (name == nullptr && key.path.empty()) {
    err_ << "vxctl: refusing to delete a whole hive\n";
    return kExitUsage;
  }
  bool ok = name == nullptr ? hive->DeleteTree(key.path) : hive->DeleteValue(key.path, *name);
  if (!ok) return StoreError(hive);
  written_keys_.push_back(key);
  return kExitOk;
}

int RegCommands::List(const std::string& key_text) {
  KeyPath key;
  HiveDatabase* hive = nullptr;
  if (int code = OpenExistingKey(key_text, &key, &hive); code != kExitOk) return code;
  for (const std::string& child : hive->ListSubkeys(key.path)) out_ << child << "\\\n";
  for (const RegValue& value : hive->ListValues(key.path)) {
    out_ << (value.name.empty() ? "(Default)" : value.name) << "\t" << RegTypeName(value.type)
         << "\t" << ShowValueData(value) << "\n";
  }
  return kExitOk;
}

int RegCommands::Export(const std::string& key_text, const std::string& file,
                        RegFileFormat format) {
  KeyPath key;
  HiveDatabase* hive = nullptr;
  if (int code = OpenExistingKey(key_text, &key, &hive); code != kExitOk) return code;
  std::vector<RegExportKey> keys;
  // The whole tree is collected and formatted in memory first, so a file is written only once its
  // text is complete.
  CollectTree(hive, key, &keys);
  std::string text = FormatRegFile(keys, format);
  if (file == "-") {
    out_ << text;
    return kExitOk;
  }
  if (!WriteExportFile(file, text, err_)) return kExitUsage;
  return kExitOk;
}

int RegCommands::Import(const std::string& file) {
  std::string bytes;
  if (file == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
      err_ << "vxctl: cannot read " << file << "\n";
      return kExitUsage;
    }
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }
  // Syntax and storability are both settled before a hive is opened, so a bad file is refused with
  // its line number and the store stays untouched.
  RegFileParse parse = ParseRegFile(bytes);
  if (parse.ok) CheckStorable(&parse);
  if (!parse.ok) {
    err_ << "vxctl: " << file << ": " << parse.error << "\n";
    return kExitUsage;
  }
  // One open batch for each hive in the file, however many keys name it. All of them are begun
  // before the first change, so a hive that cannot be opened stops the import while there is
  // nothing to undo.
  std::map<Hive, HiveDatabase*> batches;
  for (const RegFileKeyOp& op : parse.keys) {
    if (batches.count(op.key.hive) != 0) continue;
    HiveDatabase* hive = hives_->Get(op.key.hive, true);
    if (hive == nullptr || !hive->BeginBatch()) {
      err_ << "vxctl: " << (hive == nullptr ? hives_->last_error() : hive->last_error()) << "\n";
      // The hive that failed is not in the map yet; only the batches begun before it are ended,
      // without keeping anything.
      for (auto& [unused, open] : batches) open->EndBatch(false);
      return kExitStoreError;
    }
    batches[op.key.hive] = hive;
  }
  bool ok = true;
  // Keys are taken in file order, so a file can remove a key and then build it anew. After the
  // first failure "ok &&" skips every further write.
  for (const RegFileKeyOp& op : parse.keys) {
    HiveDatabase* hive = batches[op.key.hive];
    if (op.remove) {
      ok = ok && hive->DeleteTree(op.key.path);
      continue;
    }
    ok = ok && hive->CreateKey(op.key.path);
    for (const RegFileValueOp& value : op.values) {
      // Deleting a value that is not there is no error in a .reg file.
      ok = ok && (value.remove ? hive->DeleteValue(op.key.path, value.value.name)
                               : hive->WriteValue(op.key.path, value.value));
    }
  }
  std::string failure;
  for (auto& [unused, hive] : batches) {
    if (!hive->EndBatch(ok) && ok) {
      ok = false;
      failure = hive->last_error();
    }
  }
  if (!ok) {
    err_ << "vxctl: " << file << ": import failed, nothing imported"
         << (failure.empty() ? "" : ": " + failure) << "\n";
    return kExitStoreError;
  }
  // Removed keys are listed too, since removing one is also a change, and a key that the file
  // names twice is listed twice.
  for (const RegFileKeyOp& op : parse.keys) written_keys_.push_back(op.key);
  return kExitOk;
}

}  // namespace vx
