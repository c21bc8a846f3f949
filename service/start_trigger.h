#ifndef VANTORIX_SERVICE_START_TRIGGER_H_
#define VANTORIX_SERVICE_START_TRIGGER_H_

#include <string>

#include "platform/date_time.h"
#include "runtime/job_record.h"
#include "service/job_loop.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

// Why a job starts, in words: "fixed time", "listed time", "every 15
// minutes", "run late", "time window opened", "start request", "retry", ...
// `store` is on the job group key. A start in the minute an earliest start or
// pause end of the job (or of the group) opened is "time window opened",
// unless the job already started in that minute
// (`started_earlier_this_minute`). The history of runs and `vxctl plan` both
// say it this way.
std::string StartTrigger(TBrellRegIniFile& store, const TList& record, StartReason reason,
                         const LocalDateTime& now, bool started_earlier_this_minute);

}  // namespace vx

#endif  // VANTORIX_SERVICE_START_TRIGGER_H_
