/*
 * Tests the switch from single marks to bands, the limits of the span, the order of a row and the
 * mapping of results to kinds. Each timeline test feeds a fresh DayTimeline through Add and checks
 * what RowOf returns, with times counted from 0 rather than from a real date.
 */
#include "console/day_timeline.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kDay = 24 * kHour;

TimelineMark Mark(int64_t at_ms, TimelineKind kind, const std::string& label = "",
                  int64_t run = 0) {
  return TimelineMark{at_ms, kind, label, run};
}

TEST(DayTimelineTest, AJobEverySecondIsOneBandWhileItsFewFailuresStayMarks) {
  DayTimeline day(0, 2 * kDay);
  // The last day's runs: every second, ten of them failed; the next day planned.
  for (int64_t s = 0; s < 86400; ++s) {
    // 86,400 / 8,640 gives ten failures, the first at second 17 with run id 18. Ten is under the
    // cap of 48, so they stay marks while the 86,390 successes turn into counts.
    bool failed = s % 8640 == 17;
    day.Add("Tick", Mark(s * 1000, failed ? TimelineKind::kFailed : TimelineKind::kSucceeded,
                         "every second", s + 1));
    day.Add("tick", Mark(kDay + s * 1000, TimelineKind::kPlanned, "every second"));
  }
  // Three spellings of the name, two in Add and one here, must reach the same row.
  DayTimeline::Row row = day.RowOf("TICK");
  ASSERT_EQ(row.marks.size(), 10u);
  for (const TimelineMark& mark : row.marks) EXPECT_EQ(mark.kind, TimelineKind::kFailed);
  EXPECT_EQ(row.marks[0].at_ms, 17 * 1000);
  EXPECT_EQ(row.marks[0].run_id, 18);
  ASSERT_EQ(row.bands.size(), 2u);
  // Planned series come first in the map, so this order shows that bands are sorted by their
  // start.
  EXPECT_EQ(row.bands[0].kind, TimelineKind::kSucceeded);
  EXPECT_EQ(row.bands[0].count, 86390);
  EXPECT_EQ(row.bands[0].from_ms, 0);
  EXPECT_EQ(row.bands[0].to_ms, kDay);
  EXPECT_EQ(row.bands[1].kind, TimelineKind::kPlanned);
  EXPECT_EQ(row.bands[1].count, 86400);
  EXPECT_EQ(row.bands[1].label, "every second");
  EXPECT_EQ(row.bands[1].to_ms, 2 * kDay);
}

TEST(DayTimelineTest, MarksUpToTheCapThenBandsThatBreakWhereNothingIs) {
  struct Case {
    // Printed when a check fails, to tell which case it was.
    const char* what;
    int64_t every_ms;
    int64_t from_ms, to_ms;
    size_t marks;
    size_t bands;
  } cases[] = {
      {"hourly: 24 marks", kHour, kDay, 2 * kDay, 24, 0},
      {"exactly the cap", kDay / DayTimeline::kMostMarks, kDay, 2 * kDay, DayTimeline::kMostMarks,
       0},
      {"every minute, 8 to 18 h: one band", 60'000, kDay + 8 * kHour, kDay + 18 * kHour, 0, 1},
  };
  // The second case places a mark every 30 minutes, 48 in all, which just fits; a 49th would turn
  // them into bands.
  for (const Case& c : cases) {
    DayTimeline day(0, 2 * kDay);
    for (int64_t at = c.from_ms; at < c.to_ms; at += c.every_ms) {
      day.Add("Job", Mark(at, TimelineKind::kPlanned));
    }
    // The next day's window opens again at 8: a second band.
    if (c.bands != 0) day.Add("Job", Mark(2 * kDay - kHour, TimelineKind::kPlanned));
    DayTimeline::Row row = day.RowOf("Job");
    EXPECT_EQ(row.marks.size(), c.marks) << c.what;
    // The extra mark at 23:00 has empty buckets on both sides, so it forms a band of its own.
    EXPECT_EQ(row.bands.size(), c.bands == 0 ? 0 : c.bands + 1) << c.what;
    if (c.bands != 0) {
      EXPECT_EQ(row.bands[0].from_ms, kDay + 8 * kHour) << c.what;
      EXPECT_EQ(row.bands[0].to_ms, kDay + 18 * kHour) << c.what;
      // Ten hours of minutes make 600 marks; the last, at 17:59, lies in the bucket that ends at
      // 18:00.
      EXPECT_EQ(row.bands[0].count, 600) << c.what;
    }
  }
}

TEST(DayTimelineTest, MarksOutsideTheSpanAreLeftOutAndRowsKeepTimeOrder) {
  DayTimeline day(kDay, 2 * kDay);
  // One millisecond before the span and exactly at its end: the start is inclusive, the end
  // exclusive, so both are dropped.
  day.Add("a", Mark(kDay - 1, TimelineKind::kFailed));
  day.Add("a", Mark(2 * kDay, TimelineKind::kPlanned));
  day.Add("a", Mark(kDay + 5 * kHour, TimelineKind::kPlanned, "fixed time"));
  day.Add("a", Mark(kDay + 2 * kHour, TimelineKind::kMissed, "held", 4));
  day.Add("a", Mark(kDay + kHour, TimelineKind::kSucceeded, "fixed time", 3));
  day.Add("b", Mark(kDay + kHour, TimelineKind::kRunning));
  // The marks went in at 5, 2 and 1 h, and their kinds are stored as planned, succeeded, missed,
  // so neither order gives the expected one without the sort.
  DayTimeline::Row row = day.RowOf("A");
  ASSERT_EQ(row.marks.size(), 3u);
  EXPECT_EQ(row.marks[0].kind, TimelineKind::kSucceeded);
  EXPECT_EQ(row.marks[1].kind, TimelineKind::kMissed);
  EXPECT_EQ(row.marks[1].label, "held");
  EXPECT_EQ(row.marks[2].kind, TimelineKind::kPlanned);
  EXPECT_TRUE(day.RowOf("c").marks.empty());
  EXPECT_EQ(day.RowOf("b").marks.size(), 1u);
}

TEST(DayTimelineTest, TheHistorysResultsAreSortedIntoKinds) {
  EXPECT_EQ(TimelineKindOf("succeeded"), TimelineKind::kSucceeded);
  EXPECT_EQ(TimelineKindOf("running"), TimelineKind::kRunning);
  EXPECT_EQ(TimelineKindOf("missed"), TimelineKind::kMissed);
  // Results without a kind of their own, even "unknown", fall through to failed.
  for (const char* result : {"failed", "terminated", "refused", "launch failed", "unknown"}) {
    EXPECT_EQ(TimelineKindOf(result), TimelineKind::kFailed) << result;
  }
  EXPECT_STREQ(TimelineKindName(TimelineKind::kMissed), "missed");
}

}  // namespace
}  // namespace vx
