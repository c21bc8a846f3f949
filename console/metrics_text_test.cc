/*
 * Feeds hand-filled ServiceMetrics values to MetricsText, and single strings to
 * PrometheusLabelValue, and compares the text that comes back. No service, store or history takes
 * part: a test sets just the fields it is about and leaves the rest at their defaults. Expected
 * samples are searched for as whole lines, so the order of the families stays free. The line feed
 * at the end of an expected sample pins its value, since "2" without it would also match "20".
 */
#include "console/metrics_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "runtime/run_totals.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(MetricsTextTest, LabelValuesAreEscapedAsTheTextFormatWants) {
  EXPECT_EQ(PrometheusLabelValue("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
  // Angle brackets mean nothing in the text format, so they pass through unchanged, unlike in
  // HTML.
  EXPECT_EQ(PrometheusLabelValue("plain <job>"), "plain <job>");
}

// A sequence cut short gives one replacement character, while the overlong pair gives two: 0xC0
// cannot begin a sequence and 0xAF cannot stand alone. The first literal is split before "b"
// because "b" is a hex digit and would otherwise be read as part of the \xff escape.
TEST(MetricsTextTest, InvalidUtf8InALabelValueBecomesTheReplacementCharacter) {
  struct Case {
    const char* text;
    const char* label;
  } cases[] = {
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"cut \xc3", "cut \xef\xbf\xbd"},
      {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    std::string label = PrometheusLabelValue(c.text);
    EXPECT_EQ(label, c.label) << c.text;
    EXPECT_TRUE(IsValidUtf8(label)) << c.text;
  }
}

TEST(MetricsTextTest, AJobThatNeverRanHasNoResultOrTimes) {
  ServiceMetrics metrics;
  metrics.up = true;
  metrics.jobs_today = 2;
  JobMetrics fresh;
  fresh.job = "New";
  fresh.held = true;
  JobMetrics ran;
  ran.job = "Ran";
  // Zero is a real result (failed) and has to be printed, which tells an optional holding 0 apart
  // from an empty one.
  ran.last_result = 0;
  ran.last_start = 1'700'000'000;
  ran.last_end = 1'700'000'005;
  metrics.jobs = {fresh, ran};
  std::string text = MetricsText(metrics);
  EXPECT_THAT(text, HasSubstr("vantorix_service_up 1\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_jobs_today 2\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_held{job=\"New\"} 1\n"));
  // The sample is left out instead of being 0, because 0 would report a failure for a job that has
  // not run yet.
  EXPECT_THAT(text, Not(HasSubstr("vantorix_job_last_result{job=\"New\"}")));
  EXPECT_THAT(text, HasSubstr("vantorix_job_last_result{job=\"Ran\"} 0\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_last_end_timestamp_seconds{job=\"Ran\"} 1700000005\n"));
  EXPECT_THAT(text, Not(HasSubstr("vantorix_service_last_start_timestamp_seconds")))
      << "a service that never started has no start time";
}

TEST(MetricsTextTest, RunsAreCountedByResultAndReasonAndTheirDurationsFormAHistogram) {
  ServiceMetrics metrics;
  // The keys come from the helpers of run_totals.h, so the test does not repeat their spelling.
  // The durations are 0.5 s twice, 30 s and 1,000,000 s, which gives the sum 1 + 30 + 1000000 =
  // 1000031 and the count 4.
  metrics.run_totals = {
      {RunsTotalName("succeeded"), 3},
      {RunsTotalName("launch failed"), 1},
      {MissedTotalName("service not running"), 2},
      {DurationBucketName(DurationBucket(0.5)), 2},
      {DurationBucketName(DurationBucket(30)), 1},
      {DurationBucketName(DurationBucket(1e6)), 1},
      {kDurationSumName, 1000031},
      {kDurationCountName, 4},
  };
  std::string text = MetricsText(metrics);
  EXPECT_THAT(text, HasSubstr("# TYPE vantorix_job_runs_total counter\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_runs_total{result=\"succeeded\"} 3\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_runs_total{result=\"launch failed\"} 1\n"));
  // A result or reason with no recorded total still gets a sample of 0, so its series exists
  // before the first such run.
  EXPECT_THAT(text, HasSubstr("vantorix_job_runs_total{result=\"terminated\"} 0\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_missed_total{reason=\"service not running\"} 2\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_missed_total{reason=\"held\"} 0\n"));
  EXPECT_THAT(text, HasSubstr("# TYPE vantorix_job_duration_seconds histogram\n"));
  // Buckets count every run at or below their bound.
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_bucket{le=\"1\"} 2\n"));
  // No run lies between 1 s and 15 s, so the count stays 2. The 30 s run joins at 60, and the
  // 1,000,000 s run is beyond 86400 and shows up in +Inf alone.
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_bucket{le=\"15\"} 2\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_bucket{le=\"60\"} 3\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_bucket{le=\"86400\"} 3\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_bucket{le=\"+Inf\"} 4\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_sum 1000031\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_duration_seconds_count 4\n"));
}

TEST(MetricsTextTest, EachHostSaysWhetherItLeadsTheGroup) {
  ServiceMetrics metrics;
  metrics.leaders = {{"db-host \"a\"", true}, {"beta", false}};
  std::string text = MetricsText(metrics);
  // One unbroken string, so HELP, TYPE and both samples must follow each other directly, in the
  // order of `leaders`.
  EXPECT_THAT(text, HasSubstr("# HELP vantorix_leader 1 for the host that is the job group's "
                              "active service, 0 for a standby or a stopped service\n"
                              "# TYPE vantorix_leader gauge\n"
                              "vantorix_leader{host=\"db-host \\\"a\\\"\"} 1\n"
                              "vantorix_leader{host=\"beta\"} 0\n"));
  EXPECT_THAT(MetricsText(ServiceMetrics{}), HasSubstr("# TYPE vantorix_leader gauge\n"))
      << "the family is there when no host is";
}

}  // namespace
}  // namespace vx
