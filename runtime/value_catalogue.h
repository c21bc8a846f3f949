#ifndef VANTORIX_RUNTIME_VALUE_CATALOGUE_H_
#define VANTORIX_RUNTIME_VALUE_CATALOGUE_H_

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace vx {

// How a value is stored and read: every value is text in the store; a number
// is decimal text, a flag "1" or "0".
enum class ValueKind { kText, kNumber, kFlag };

// The key a value lives under: a section of the root key (Drives maps drive
// letters to mount points), the GlobalExclude subkey of the job group key, or a
// job's own key.
enum class ValueKey {
  kConfig,
  kNtService,
  kEmail,
  kVariables,
  kMailbox,
  kDrives,
  kGlobalExclude,
  kJob
};

inline constexpr int64_t kMaxNumber = std::numeric_limits<int32_t>::max();

// One value the service reads (or writes for the editor to read).
struct ValueInfo {
  // For a numbered list, the stem: the stored names are the stem followed by
  // an index in decimal ("sFreq0").
  std::string_view name;
  ValueKind kind;
  ValueKey key;
  // The stored text the service takes when the value is missing; "" for the
  // empty text (and for values that only the service writes).
  std::string_view default_text;
  // Numbers only: the values that mean something; min > max means any number.
  int64_t min;
  int64_t max;
  // Lists only: the index range; last_index < first_index means no list.
  int first_index;
  int last_index;
  std::string_view meaning;

  bool has_range() const { return min <= max; }
  bool is_list() const { return first_index <= last_index; }
};

// Every job value and global value of the store, in the order of
// docs/values.md: the global sections first, then the job values. vxctl checks
// names, kinds and ranges against it; docs/values.md is generated from it.
std::span<const ValueInfo> ValueCatalogue();

// The catalogue's entry for a stored value name under `key`: the exact name,
// or a list's stem followed by an index in its range (then `index`, when not
// null, is set to it; else -1). Names compare without regard to ASCII case, as
// the store does. Null for an unknown name.
const ValueInfo* FindValue(ValueKey key, std::string_view name, int* index = nullptr);

// The known name under `key` nearest to `name` by edit distance (letter case
// ignored), for "did you mean"; a list shows as its first entry ("sFreq0").
std::string NearestValueName(ValueKey key, std::string_view name);

// Empty when `text` is a valid stored form of the value (kind and range), else
// a short reason ("takes a whole number", "must be 0 to 23").
std::string CheckValueText(const ValueInfo& value, std::string_view text);

std::string_view ValueKeyName(ValueKey key);
std::string_view ValueKindName(ValueKind kind);

// The whole catalogue as the Markdown page docs/values.md.
std::string ValueCatalogueMarkdown();
// The same as the manual page vantorix-values(5) in roff; `version` goes into
// its footer.
std::string ValueCatalogueManPage(std::string_view version);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_VALUE_CATALOGUE_H_
