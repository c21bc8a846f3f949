/*
 * Renders a ServiceMetrics snapshot in the Prometheus text format. MetricsText writes family after
 * family into one string: first the service's own values, then a table of per-job gauges, then the
 * counters and the duration histogram from the run totals. Family must be called before the
 * samples of its name, and those samples must follow without another family in between. Label
 * values pass through PrometheusLabelValue, while metric names, label names and help texts are
 * written as given and must need no escaping.
 */
#include "console/metrics_text.h"

#include <cstdio>

#include "platform/utf8.h"
#include "runtime/run_totals.h"

namespace vx {
namespace {

void Family(std::string& out, const char* name, const char* help, const char* type = "gauge") {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

std::string Number(double value) {
  char text[32];
  // Seventeen significant digits are enough to read back the same double, at the price of 0.1
  // appearing as 0.10000000000000001. The longest result, with sign and exponent, is 24 characters
  // and fits the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void Counted(std::string& out, const char* name, const char* label, const std::string& value,
             double count) {
  out.append(name).append("{").append(label).append("=\"").append(PrometheusLabelValue(value));
  out.append("\"} ").append(Number(count)).append("\n");
}

// The runs of all jobs, from the history's totals.
void RunFamilies(std::string& out, const std::map<std::string, double>& totals) {
  // A total not recorded yet counts as 0, so each result and reason has its series from the first
  // scrape.
  auto total = [&](const std::string& name) {
    auto it = totals.find(name);
    return it == totals.end() ? 0.0 : it->second;
  };
  Family(out, "vantorix_job_runs_total", "Runs of all jobs that ended, by result", "counter");
  for (const char* result : kRunResults) {
    Counted(out, "vantorix_job_runs_total", "result", result, total(RunsTotalName(result)));
  }
  Family(out, "vantorix_job_missed_total",
         "Due times of all jobs that passed without a start, by reason", "counter");
  for (const char* reason : kMissedReasons) {
    Counted(out, "vantorix_job_missed_total", "reason", reason, total(MissedTotalName(reason)));
  }
  Family(out, "vantorix_job_duration_seconds", "How long runs of all jobs took", "histogram");
  double cumulative = 0;
  // Runs one step past the bounds: the extra index is the bucket for longer runs, labelled +Inf.
  // The format wants each bucket to include the smaller ones, hence the running sum: stored counts
  // of 2, 3 and 1 are written as 2, 5 and 6.
  for (size_t i = 0; i <= kDurationBuckets.size(); ++i) {
    cumulative += total(DurationBucketName(i));
    Counted(out, "vantorix_job_duration_seconds_bucket", "le",
            i < kDurationBuckets.size() ? Number(kDurationBuckets[i]) : "+Inf", cumulative);
  }
  out.append("vantorix_job_duration_seconds_sum ").append(Number(total(kDurationSumName)));
  out.append("\nvantorix_job_duration_seconds_count ");
  out.append(Number(total(kDurationCountName))).append("\n");
}

void Sample(std::string& out, const char* name, const std::string& job, int64_t value) {
  out.append(name);
  // An empty job marks a value of the whole service, written without a label.
  if (!job.empty()) out.append("{job=\"").append(PrometheusLabelValue(job)).append("\"}");
  out.append(" ").append(std::to_string(value)).append("\n");
}

}  // namespace

std::string PrometheusLabelValue(std::string_view text) {
  std::string out;
  // A store value is bytes; one that is not UTF-8 would make the whole scrape
  // unreadable, so each byte that does not decode becomes U+FFFD.
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    // NextUtf8 moves `at` forward, and the loop relies on that in the failing case too.
    if (!NextUtf8(text, &at)) {
      AppendUtf8(0xFFFD, &out);
      continue;
    }
    char c = text[start];
    // More than one byte means a non-ASCII character, copied whole; the three characters that need
    // a backslash are single bytes. A value a"b comes out as a\"b.
    if (at - start > 1) {
      out.append(text.substr(start, at - start));
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string MetricsText(const ServiceMetrics& metrics) {
  std::string out;
  Family(out, "vantorix_service_up",
         "1 while the service is running (bServiceActive and its process lives)");
  Sample(out, "vantorix_service_up", "", metrics.up ? 1 : 0);
  Family(out, "vantorix_jobs_suspended",
         "1 while the service starts no job (suspended through outside control or auto "
         "suspension)");
  Sample(out, "vantorix_jobs_suspended", "", metrics.suspended ? 1 : 0);
  // Without a known start the family is left out, as a 0 would read as a start in 1970.
  if (metrics.last_start) {
    Family(out, "vantorix_service_last_start_timestamp_seconds",
           "When the service last started, in Unix time");
    Sample(out, "vantorix_service_last_start_timestamp_seconds", "", *metrics.last_start);
  }
  Family(out, "vantorix_leader",
         "1 for the host that is the job group's active service, 0 for a standby or a stopped "
         "service");
  for (const auto& [host, leads] : metrics.leaders) {
    Counted(out, "vantorix_leader", "host", host, leads ? 1 : 0);
  }
  Family(out, "vantorix_jobs_today", "Jobs of the group that ran today or are planned for today");
  Sample(out, "vantorix_jobs_today", "", metrics.jobs_today);

  struct Column {
    const char* name;
    const char* help;
    // A plain function pointer, so the lambdas in the table cannot capture. Their return type must
    // be exactly this one, which is why those returning 1 or 0 spell it out.
    std::optional<int64_t> (*value)(const JobMetrics&);
  };
  static const Column kColumns[] = {
      {"vantorix_job_last_result", "1 when the job's last run succeeded, 0 when it failed",
       [](const JobMetrics& job) -> std::optional<int64_t> {
         // No result yet gives no sample, which keeps such a job apart from one that failed.
         if (!job.last_result) return std::nullopt;
         return *job.last_result;
       }},
      {"vantorix_job_last_start_timestamp_seconds", "When the job last started, in Unix time",
       [](const JobMetrics& job) { return job.last_start; }},
      {"vantorix_job_last_end_timestamp_seconds", "When the job last ended, in Unix time",
       [](const JobMetrics& job) { return job.last_end; }},
      {"vantorix_job_held", "1 while the job is held",
       [](const JobMetrics& job) -> std::optional<int64_t> { return job.held ? 1 : 0; }},
      {"vantorix_job_running", "1 while the job is running",
       [](const JobMetrics& job) -> std::optional<int64_t> { return job.running ? 1 : 0; }},
  };
  // Columns are the outer loop so that all jobs' samples of one family stand together under its
  // heading.
  for (const Column& column : kColumns) {
    Family(out, column.name, column.help);
    for (const JobMetrics& job : metrics.jobs) {
      if (std::optional<int64_t> value = column.value(job))
        Sample(out, column.name, job.job, *value);
    }
  }
  RunFamilies(out, metrics.run_totals);
  return out;
}

}  // namespace vx
