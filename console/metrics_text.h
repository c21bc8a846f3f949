#ifndef VANTORIX_CONSOLE_METRICS_TEXT_H_
#define VANTORIX_CONSOLE_METRICS_TEXT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

// What /metrics reports about one job. Times are Unix seconds.
struct JobMetrics {
  std::string job;
  // 1 succeeded, 0 failed; none before the first run.
  std::optional<int> last_result;
  std::optional<int64_t> last_start;
  std::optional<int64_t> last_end;
  bool held = false;
  bool running = false;
};

struct ServiceMetrics {
  // The history's running totals, by the names of runtime/run_totals.h.
  std::map<std::string, double> run_totals;
  bool up = false;
  bool suspended = false;
  std::optional<int64_t> last_start;
  int jobs_today = 0;
  // Each host of the group that is not gone, and whether it leads the group.
  std::vector<std::pair<std::string, bool>> leaders;
  std::vector<JobMetrics> jobs;
};

// The Prometheus text exposition format (version 0.0.4) of `metrics`: every
// family with HELP and TYPE, jobs labelled `job`; the runs of all jobs as
// counters by `result` and by missed `reason`, and their durations as a
// histogram.
std::string MetricsText(const ServiceMetrics& metrics);

// A label value as the text format quotes it: backslash, double quote and line
// feed escaped, and always valid UTF-8.
std::string PrometheusLabelValue(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_METRICS_TEXT_H_
