#ifndef VANTORIX_RUNTIME_RUN_TOTALS_H_
#define VANTORIX_RUNTIME_RUN_TOTALS_H_

#include <array>
#include <string>

namespace vx {

// The running totals the history keeps for the metrics, by name: the service
// adds to them as runs end or are missed, and `vxctl serve` reads them. They
// count from the history's creation and are never pruned.

// Upper bounds (seconds) of the run duration histogram's buckets; the last,
// +Inf, is implied.
inline constexpr std::array<double, 10> kDurationBuckets = {1,   5,    15,    60,    300,
                                                            900, 3600, 14400, 43200, 86400};

// The results of a run that has ended, and the reasons a due time is missed,
// as the history writes them; the metrics show each, 0 until it happens.
inline constexpr std::array<const char*, 5> kRunResults = {"succeeded", "failed", "terminated",
                                                           "refused", "launch failed"};
inline constexpr std::array<const char*, 7> kMissedReasons = {
    "service not running",     "held",      "suspended", "concurrency limit", "prestart check",
    "outside the time window", "table full"};

// Runs that ended with `result` ("succeeded", "failed", ...).
std::string RunsTotalName(const std::string& result);
// Due times missed for `reason`.
std::string MissedTotalName(const std::string& reason);
// Runs whose duration fell into bucket `index` (kDurationBuckets.size() for +Inf),
// counted once, in their own bucket only.
std::string DurationBucketName(size_t index);
inline constexpr char kDurationSumName[] = "duration_sum";
inline constexpr char kDurationCountName[] = "duration_count";

// The bucket of a duration: the first whose bound is not below it.
size_t DurationBucket(double seconds);

// The label of a total made by RunsTotalName or MissedTotalName; "" for any
// other kind.
std::string RunsTotalLabel(const std::string& name);
std::string MissedTotalLabel(const std::string& name);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_RUN_TOTALS_H_
