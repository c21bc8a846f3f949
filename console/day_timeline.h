#ifndef VANTORIX_CONSOLE_DAY_TIMELINE_H_
#define VANTORIX_CONSOLE_DAY_TIMELINE_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx {

// What a mark on the day at a glance stands for.
enum class TimelineKind { kPlanned, kSucceeded, kFailed, kMissed, kRunning };

// "planned", "succeeded", "failed", "missed", "running".
const char* TimelineKindName(TimelineKind kind);
// The kind of a run with the history's result: every end but success and a
// run still going counts as failed ("terminated", "refused", ...).
TimelineKind TimelineKindOf(const std::string& result);

// One start, planned or made, or one missed due time. Times are milliseconds
// of the local wall clock, as the history keeps them.
struct TimelineMark {
  int64_t at_ms = 0;
  TimelineKind kind = TimelineKind::kPlanned;
  // Why it starts ("every 10 seconds") or, missed, why not ("held").
  std::string label{};
  // The run in the history; 0 for a planned start.
  int64_t run_id = 0;
};

// Many marks of one kind in a span of time, drawn as one band.
struct TimelineBand {
  int64_t from_ms = 0;
  int64_t to_ms = 0;
  TimelineKind kind = TimelineKind::kPlanned;
  int64_t count = 0;
  // The marks' label when they all share it, else "".
  std::string label{};
};

// The rows of the day at a glance, one per job, bounded whatever a job's
// rate: each job keeps up to `most_marks` marks of each kind; beyond that the
// marks of that kind become counts per `bucket_ms` of the span, and runs of
// neighbouring buckets that hold any are drawn as bands. So a job every
// second is one band of 86,400 planned starts, while its ten failed runs
// among them stay ten marks. Marks are fed one at a time (the history is
// read row by row); job names compare without regard to letter case.
class DayTimeline {
 public:
  static constexpr int kMostMarks = 48;
  static constexpr int64_t kBucketMs = 15 * 60 * 1000;

  struct Row {
    std::vector<TimelineMark> marks;
    std::vector<TimelineBand> bands;
  };

  // The span [from_ms, to_ms); marks outside it are left out.
  DayTimeline(int64_t from_ms, int64_t to_ms, int most_marks = kMostMarks,
              int64_t bucket_ms = kBucketMs);

  void Add(const std::string& job, const TimelineMark& mark);
  // The row of `job`: marks by time, then bands by time.
  Row RowOf(const std::string& job) const;

 private:
  struct Series {
    std::vector<TimelineMark> marks;
    // Counts per bucket, once the marks outgrew most_marks_.
    std::vector<int64_t> buckets;
    std::string label;
    bool one_label = true;
  };
  void Count(Series& series, int64_t at_ms) const;

  int64_t from_ms_;
  int64_t to_ms_;
  int most_marks_;
  int64_t bucket_ms_;
  std::map<std::pair<std::string, TimelineKind>, Series> series_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_DAY_TIMELINE_H_
