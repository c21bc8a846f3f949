#include "console/metrics_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(MetricsTextTest, LabelValuesAreEscapedAsTheTextFormatWants) {
  EXPECT_EQ(PrometheusLabelValue("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
  EXPECT_EQ(PrometheusLabelValue("plain <job>"), "plain <job>");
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
  ran.last_result = 0;
  ran.last_start = 1'700'000'000;
  ran.last_end = 1'700'000'005;
  metrics.jobs = {fresh, ran};
  std::string text = MetricsText(metrics);
  EXPECT_THAT(text, HasSubstr("vantorix_service_up 1\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_jobs_today 2\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_held{job=\"New\"} 1\n"));
  EXPECT_THAT(text, Not(HasSubstr("vantorix_job_last_result{job=\"New\"}")));
  EXPECT_THAT(text, HasSubstr("vantorix_job_last_result{job=\"Ran\"} 0\n"));
  EXPECT_THAT(text, HasSubstr("vantorix_job_last_end_timestamp_seconds{job=\"Ran\"} 1700000005\n"));
  EXPECT_THAT(text, Not(HasSubstr("vantorix_service_last_start_timestamp_seconds")))
      << "a service that never started has no start time";
}

}  // namespace
}  // namespace vx
