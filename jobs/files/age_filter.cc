/*
 * Decides from a file's two ages in days whether a limit excludes it, and returns the debug line
 * that says so, or nullopt to keep it. A limit of zero or less is switched off, and the new_days
 * check runs first, so its line wins.
 */
#include "jobs/files/age_filter.h"

#include <cstdio>

namespace vx {
namespace {

std::string Age(double days) {
  char text[64];
  // Two decimals are padded to eight characters, so 3.5 becomes four spaces and "3.50".
  std::snprintf(text, sizeof text, "%8.2f", days);
  return text;
}

std::string ExclusionLine(const std::string& name, double age_created, double age_modified,
                          int32_t limit) {
  return "Debug: . Excluding file: " + name + " created: " + Age(age_created) +
         " modified: " + Age(age_modified) + " date compare: " + std::to_string(limit - 1);
}

}  // namespace

std::optional<std::string> AgeExclusion(const std::string& name, double today, double created,
                                        double modified, int32_t new_days, int32_t old_days) {
  double age_created = today - created;
  double age_modified = today - modified;
  // Both ages must be over the limit. With new_days 7, ages 6.5 and 10 exclude the file, while 10
  // and 5 keep it.
  if (new_days > 0 && age_created > new_days - 1 && age_modified > new_days - 1) {
    return ExclusionLine(name, age_created, age_modified, new_days);
  }
  // Here the bound itself excludes: with old_days 30, two ages of exactly 29 are still too young.
  if (old_days > 0 && age_created <= old_days - 1 && age_modified <= old_days - 1) {
    return ExclusionLine(name, age_created, age_modified, old_days);
  }
  return std::nullopt;
}

}  // namespace vx
