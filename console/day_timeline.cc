/*
 * Thins the starts of many jobs over a span of time into rows that stay small enough to draw. Add
 * files each mark under the lower-cased job name and its kind; a series holds exact marks until it
 * outgrows the cap, then switches to counts per bucket for good. RowOf gathers the series of one
 * job and sorts the result, so marks may be added in any time order.
 */
#include "console/day_timeline.h"

#include <algorithm>

#include "platform/ascii.h"

namespace vx {

const char* TimelineKindName(TimelineKind kind) {
  switch (kind) {
    case TimelineKind::kPlanned:
      return "planned";
    case TimelineKind::kSucceeded:
      return "succeeded";
    case TimelineKind::kFailed:
      return "failed";
    case TimelineKind::kMissed:
      return "missed";
    case TimelineKind::kRunning:
      return "running";
  }
  return "planned";
}

TimelineKind TimelineKindOf(const std::string& result) {
  if (result == "succeeded") return TimelineKind::kSucceeded;
  if (result == "missed") return TimelineKind::kMissed;
  if (result == "running") return TimelineKind::kRunning;
  return TimelineKind::kFailed;
}

DayTimeline::DayTimeline(int64_t from_ms, int64_t to_ms, int most_marks, int64_t bucket_ms)
    : from_ms_(from_ms), to_ms_(to_ms), most_marks_(most_marks), bucket_ms_(bucket_ms) {}

void DayTimeline::Count(Series& series, int64_t at_ms) const {
  // Needs at_ms inside the span, as Add has checked, or the index leaves the vector. With
  // 15-minute buckets from 0, 3,600,000 ms falls in bucket 4.
  ++series.buckets[static_cast<size_t>((at_ms - from_ms_) / bucket_ms_)];
}

void DayTimeline::Add(const std::string& job, const TimelineMark& mark) {
  if (mark.at_ms < from_ms_ || mark.at_ms >= to_ms_) return;
  Series& series = series_[{ToLowerAscii(job), mark.kind}];
  // Both are empty just for a new series; one that has switched to buckets keeps its first label.
  if (series.marks.empty() && series.buckets.empty()) {
    series.label = mark.label;
  } else if (mark.label != series.label) {
    series.one_label = false;
  }
  if (!series.buckets.empty()) {
    Count(series, mark.at_ms);
    return;
  }
  series.marks.push_back(mark);
  if (static_cast<int>(series.marks.size()) <= most_marks_) return;
  // Rounds up so that a partial last bucket gets a slot: 100 ms in buckets of 30 ms need 4.
  series.buckets.assign(static_cast<size_t>((to_ms_ - from_ms_ + bucket_ms_ - 1) / bucket_ms_), 0);
  for (const TimelineMark& kept : series.marks) Count(series, kept.at_ms);
  series.marks.clear();
  series.marks.shrink_to_fit();
}

DayTimeline::Row DayTimeline::RowOf(const std::string& job) const {
  Row row;
  std::string key = ToLowerAscii(job);
  // kPlanned is the lowest kind, so the walk starts at the job's first series.
  for (auto it = series_.lower_bound({key, TimelineKind::kPlanned});
       it != series_.end() && it->first.first == key; ++it) {
    const Series& series = it->second;
    row.marks.insert(row.marks.end(), series.marks.begin(), series.marks.end());
    std::string label = series.one_label ? series.label : "";
    for (size_t i = 0; i < series.buckets.size(); ++i) {
      if (series.buckets[i] == 0) continue;
      int64_t from = from_ms_ + static_cast<int64_t>(i) * bucket_ms_;
      int64_t to = std::min(to_ms_, from + bucket_ms_);
      // The previous bucket is of the same series, so back() is its band.
      if (i > 0 && series.buckets[i - 1] != 0) {
        row.bands.back().to_ms = to;
        row.bands.back().count += series.buckets[i];
      } else {
        row.bands.push_back(TimelineBand{from, to, it->first.second, series.buckets[i], label});
      }
    }
  }
  auto by_time = [](const auto& a, const auto& b) { return a.at_ms < b.at_ms; };
  std::stable_sort(row.marks.begin(), row.marks.end(), by_time);
  std::stable_sort(
      row.bands.begin(), row.bands.end(),
      [](const TimelineBand& a, const TimelineBand& b) { return a.from_ms < b.from_ms; });
  return row;
}

}  // namespace vx
