/*
 * Builds the names of the stored totals and takes the labels back out of them; both directions
 * share the prefixes, so they cannot drift apart.
 */
#include "runtime/run_totals.h"

namespace vx {
namespace {

constexpr char kRunsPrefix[] = "runs:";
constexpr char kMissedPrefix[] = "missed:";

// A name that is the prefix alone also gives "", the same as a name of another kind.
std::string LabelAfter(const std::string& name, const std::string& prefix) {
  return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : "";
}

}  // namespace

std::string RunsTotalName(const std::string& result) { return kRunsPrefix + result; }
std::string MissedTotalName(const std::string& reason) { return kMissedPrefix + reason; }
std::string DurationBucketName(size_t index) { return "duration_bucket:" + std::to_string(index); }

// Bounds are inclusive: 5 s stops at index 1, 5.1 s at 2, and 100000 s passes all ten bounds and
// gives 10, the +Inf bucket.
size_t DurationBucket(double seconds) {
  size_t index = 0;
  while (index < kDurationBuckets.size() && seconds > kDurationBuckets[index]) ++index;
  return index;
}

std::string RunsTotalLabel(const std::string& name) { return LabelAfter(name, kRunsPrefix); }
std::string MissedTotalLabel(const std::string& name) { return LabelAfter(name, kMissedPrefix); }

}  // namespace vx
