/*
 * Looks up a variable by reading the numbered names in order until one matches.
 */
#include "followup/variable_slot.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr int kMaxVariables = 256;

}  // namespace

std::optional<int> FindVariable(TBrellRegIniFile& root, const std::string& name) {
  for (int n = 0; n < kMaxVariables; ++n) {
    std::string entry = ReadValue(root, "Variables", values::kVariableName, n);
    // Tested before the match, so an empty `name` finds nothing.
    if (entry.empty()) return std::nullopt;
    if (entry == name) return n;
  }
  return std::nullopt;
}

}  // namespace vx
