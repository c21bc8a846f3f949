#include "followup/variable_slot.h"

namespace vx {
namespace {

constexpr int kMaxVariables = 256;

}  // namespace

std::optional<int> FindVariable(TBrellRegIniFile& root, const std::string& name) {
  for (int n = 0; n < kMaxVariables; ++n) {
    std::string entry = root.ReadText("Variables", "VarName" + std::to_string(n), "");
    if (entry.empty()) return std::nullopt;
    if (entry == name) return n;
  }
  return std::nullopt;
}

}  // namespace vx
