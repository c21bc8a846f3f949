/*
 * Reads a job's numbered values in order and stops at the first empty one, so entries behind a gap
 * are not returned: with 0, 1 and 3 filled the result has two entries.
 */
#include "jobs/system/numbered_list.h"

#include "store/value_read.h"

namespace vx {
namespace {

constexpr int kMaxEntries = 256;
constexpr size_t kEntryLimit = 255;

}  // namespace

std::vector<std::string> ReadNumberedList(TBrellRegIniFile& store, const std::string& section,
                                          TextListHandle list) {
  std::vector<std::string> entries;
  for (int n = 0; n < kMaxEntries; ++n) {
    std::string entry = ReadValue(store, section, list, n).substr(0, kEntryLimit);
    if (entry.empty()) break;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace vx
