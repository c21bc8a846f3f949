/*
 * Looks up names in the value catalogue and checks text against what an entry accepts. FindValue
 * turns a name into its entry, which CheckValueText can then use to judge a text; when no entry
 * matches, NearestValueName gives the closest name under the same key. Both lookups scan the
 * catalogue from the start, so its order settles ties.
 */
#include "store/value_catalogue.h"

#include <algorithm>
#include <vector>

#include "platform/ascii.h"
#include "store/number_text.h"

namespace vx {
namespace {

// Letter case is ignored, as the store ignores it.
size_t EditDistance(std::string_view a_text, std::string_view b_text) {
  std::string a = ToLowerAscii(a_text);
  std::string b = ToLowerAscii(b_text);
  std::vector<size_t> row(b.size() + 1);
  // One row of the distance table is kept. It starts as the cost of building the first j letters
  // of b from nothing.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // The row is overwritten in place, so diagonal saves the previous row's entry one column to
    // the left, which a match or a substitution builds on.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string ShownName(const ValueInfo& value) {
  std::string name(value.name);
  return value.is_list() ? name + std::to_string(value.first_index) : name;
}

}  // namespace

const ValueInfo* FindValue(ValueKey key, std::string_view name, int* index) {
  if (index != nullptr) *index = -1;
  // Plain values are tried first, so a plain name that also looks like a stem with a number wins
  // over the list.
  for (const ValueInfo& value : kValueCatalogue) {
    if (value.key == key && !value.is_list() && EqualsIgnoreAsciiCase(value.name, name)) {
      return &value;
    }
  }
  // A list entry: the stem, then decimal digits without leading zeros.
  for (const ValueInfo& value : kValueCatalogue) {
    if (value.key != key || !value.is_list() || name.size() <= value.name.size() ||
        !EqualsIgnoreAsciiCase(name.substr(0, value.name.size()), value.name)) {
      continue;
    }
    std::string_view digits = name.substr(value.name.size());
    // At most four digits keeps std::stoi within int, and the length test above leaves at least
    // one digit. "01" is refused, so an entry's number has one spelling.
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    int n = std::stoi(std::string(digits));
    if (n < value.first_index || n > value.last_index) continue;
    if (index != nullptr) *index = n;
    return &value;
  }
  return nullptr;
}

std::string NearestValueName(ValueKey key, std::string_view name) {
  std::string best;
  size_t best_distance = 0;
  for (const ValueInfo& value : kValueCatalogue) {
    if (value.key != key) continue;
    std::string candidate = ShownName(value);
    size_t distance = EditDistance(name, candidate);
    // Strictly less keeps the earliest entry on a tie; the empty test lets the first candidate in.
    if (best.empty() || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

std::string CheckValueText(const ValueInfo& value, std::string_view text) {
  if (value.kind == ValueKind::kText) return "";
  std::optional<int32_t> number = ParseInt32(text);
  if (value.kind == ValueKind::kFlag) {
    // Stricter than reading: a stored 2 reads as true but is refused here.
    return number && (*number == 0 || *number == 1) ? "" : "takes 1 or 0";
  }
  if (!number) return "takes a whole number";
  if (value.has_range() && (*number < value.min || *number > value.max)) {
    return "must be " + ValueRangeText(value);
  }
  return "";
}

std::string_view ValueKeyName(ValueKey key) {
  switch (key) {
    case ValueKey::kConfig:
      return "Config";
    case ValueKey::kNtService:
      return "NT Service";
    case ValueKey::kEmail:
      return "Email";
    case ValueKey::kVariables:
      return "Variables";
    case ValueKey::kMailbox:
      return "Svc API Interface";
    case ValueKey::kGlobalExclude:
      return "GlobalExclude";
    case ValueKey::kDrives:
      return "Drives";
    case ValueKey::kJob:
      return "job";
  }
  return "";
}

std::string_view ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kText:
      return "text";
    case ValueKind::kNumber:
      return "number";
    case ValueKind::kFlag:
      return "flag";
  }
  return "";
}

std::string ValueRangeText(const ValueInfo& value) {
  if (!value.has_range()) return "";
  // A maximum of kMaxNumber is left out of the wording: a minimum of 1 gives "1 or more".
  if (value.max == kMaxNumber) return std::to_string(value.min) + " or more";
  return std::to_string(value.min) + " to " + std::to_string(value.max);
}

}  // namespace vx
