/*
 * Builds dated names from a calendar date and the first counter that the caller's test reports as
 * free.
 */
#include "jobs/files/zip_dated_names.h"

namespace vx {

namespace {
constexpr int kLastCounter = 255;
}  // namespace

std::string ZipDateStamp(const LocalDateTime& today) {
  return ZeroPaddedNumber(static_cast<uint16_t>(today.year), 4) +
         ZeroPaddedNumber(static_cast<uint16_t>(today.month), 2) +
         ZeroPaddedNumber(static_cast<uint16_t>(today.day), 2);
}

std::optional<std::string> FirstFreeZipName(const std::string& prefix, const std::string& stamp,
                                            const NameTakenTest& taken) {
  for (int n = 0; n <= kLastCounter; ++n) {
    std::string candidate = prefix + stamp + "." + std::to_string(n);
    // Testing a name does not reserve it; until the caller creates it, another call can return the
    // same one.
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace vx
