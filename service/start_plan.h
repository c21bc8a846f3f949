#ifndef VANTORIX_SERVICE_START_PLAN_H_
#define VANTORIX_SERVICE_START_PLAN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/hive_set.h"
#include "platform/scratch_directory.h"

namespace vx {

// One start that the scheduler would make.
struct PlannedStart {
  LocalDateTime at;
  std::string job;
  // "fixed time", "every 15 minutes", "run late", "time window opened",
  // "start request", ...
  std::string why;
};

// A private copy of a home's hives, taken whole and consistent even while the
// service writes them, for the planner to work on; removed with the object.
class PlanCopy {
 public:
  // Null, with `error` set, when the home is in INI mode or cannot be copied.
  static std::unique_ptr<PlanCopy> Make(const std::string& home, HiveSet* hives,
                                        std::string* error);
  const std::string& path() const { return scratch_.path(); }

 private:
  explicit PlanCopy(const std::string& base) : scratch_(base) {}
  ScratchDirectory scratch_;
};

// Runs the service's own scheduling code (TMainform's start, the tick, start
// of day and the job loop) over `seconds` of a manual clock from `from`, on a
// private copy of the home's hives, so the real store is never written. The
// launcher starts nothing and every job ends at once with success; prestart
// checks are met and termination tests pass; post-job actions and start
// requests work as in the service. Returns false and sets `error` when the
// store cannot be copied (or is an INI file, which this does not copy).
bool PlanStarts(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                std::vector<PlannedStart>* starts, std::string* error);
// The same on a copy made before (the service takes one before it starts and
// plans beside its own thread). The copy is changed and is no use afterwards.
void PlanOnCopy(const PlanCopy& copy, LocalDateTime from, int64_t seconds,
                std::vector<PlannedStart>* starts);

}  // namespace vx

#endif  // VANTORIX_SERVICE_START_PLAN_H_
