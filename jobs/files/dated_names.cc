/*
 * Forms names from a prefix, a date stamp and counters, and returns the first one that a test
 * function reports as free. The two Unique functions read the clock once per call, so a search
 * that runs past midnight keeps its date. They hand the searches a test on the file system; the
 * searches themselves touch no disk.
 */
#include "jobs/files/dated_names.h"

#include <optional>

#include "platform/file_info.h"

namespace vx {
namespace {

constexpr int kLastFileCounter = 99;
constexpr int kLastExtensionCounter = 999;
// Counters run 00 to 99; the unpadded 100 is the one more candidate a day's folders get.
constexpr int kLastFolderCounter = 100;

bool FileTaken(const std::string& path) {
  // A dangling link counts as taken: writing through it would create a file elsewhere.
  if (!StatLink(path)) return false;
  std::optional<FileInfo> target = StatFile(path);
  // The name exists at this point. It is free only when it leads to a folder, directly or through
  // a link.
  return !target || target->kind != FileKind::kDirectory;
}

}  // namespace

std::string ZeroPaddedNumber(uint16_t value, uint16_t width) {
  std::string digits = std::to_string(value);
  // This return also protects the subtraction below, which is unsigned and would wrap for a number
  // longer than the width.
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), '0') + digits;
}

std::string DateStamp(const LocalDateTime& today) {
  return ZeroPaddedNumber(static_cast<uint16_t>(today.year % 100), 2) +
         ZeroPaddedNumber(static_cast<uint16_t>(today.month), 2) +
         ZeroPaddedNumber(static_cast<uint16_t>(today.day), 2);
}

std::string DatePrefixedText(const std::string& text, Clock* clock) {
  return DateStamp(clock->Now()) + text;
}

std::string FirstFreeDatedFileName(const std::string& prefix, const std::string& stamp,
                                   const NameTakenTest& taken) {
  for (int counter = 0; counter <= kLastFileCounter; ++counter) {
    std::string stem = prefix + stamp + ZeroPaddedNumber(static_cast<uint16_t>(counter), 2) + ".";
    // The extension runs through all its values before the stem changes, so 00.999 is followed by
    // 01.000.
    for (int extension = 0; extension <= kLastExtensionCounter; ++extension) {
      std::string candidate = stem + ZeroPaddedNumber(static_cast<uint16_t>(extension), 3);
      if (!taken(candidate)) return candidate;
    }
  }
  return "";
}

std::string FirstFreeDatedFolderName(const std::string& prefix, const std::string& stamp,
                                     const NameTakenTest& taken) {
  for (int counter = 0; counter <= kLastFolderCounter; ++counter) {
    // Counter 100 has three digits and is not cut, so stamp 020414 then gives 020414100.
    std::string candidate = prefix + stamp + ZeroPaddedNumber(static_cast<uint16_t>(counter), 2);
    // The test sees the name without the slash; only the returned name carries it.
    if (!taken(candidate)) return candidate + "/";
  }
  return "";
}

std::string UniqueDatedFileName(const std::string& prefix, Clock* clock) {
  return FirstFreeDatedFileName(prefix, DateStamp(clock->Now()), FileTaken);
}

std::string UniqueDatedFolderName(const std::string& prefix, Clock* clock) {
  return FirstFreeDatedFolderName(prefix, DateStamp(clock->Now()), IsFolder);
}

}  // namespace vx
