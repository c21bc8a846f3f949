#ifndef VANTORIX_CONSOLE_RUN_HISTORY_API_H_
#define VANTORIX_CONSOLE_RUN_HISTORY_API_H_

#include <cstdint>
#include <string>

#include "console/console_api.h"
#include "console/next_start_planner.h"
#include "platform/clock.h"

namespace vx {

// The console's read-only view of runs: a job's runs from the history, a
// run's output from an offset (followed while the run goes on, as `vxctl job
// output --follow` reads it), and the day at a glance (the last 24 hours
// from the history, the next 24 from the planner of `vxctl plan`). The
// arguments are the request's texts, checked here; an output file's path is
// made from the job and id of the run the history holds, never from them.
class RunHistoryApi {
 public:
  static constexpr int kDefaultRuns = 100;
  static constexpr int kMostRuns = 1000;
  // The most output one answer carries; the page asks again from "next".
  static constexpr int64_t kOutputPieceBytes = 64 << 10;
  static constexpr int64_t kDayMs = 24 * 3600 * 1000;

  RunHistoryApi(std::string home, Clock* clock, NextStartPlanner* planner)
      : home_(std::move(home)), clock_(clock), planner_(planner) {}

  // The newest `last` runs of `job` (kDefaultRuns when ""), newest first.
  ApiReply Runs(const std::string& job, const std::string& last);
  // Run `run` of `job`'s output from byte `from` ("" for 0).
  ApiReply Output(const std::string& job, const std::string& run, const std::string& from);
  // Every job of the group with its marks and bands from 24 hours ago to 24
  // hours ahead (DayTimeline).
  ApiReply Timeline();

 private:
  std::string home_;
  Clock* clock_;
  NextStartPlanner* planner_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_RUN_HISTORY_API_H_
