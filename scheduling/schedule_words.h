#ifndef VANTORIX_SCHEDULING_SCHEDULE_WORDS_H_
#define VANTORIX_SCHEDULING_SCHEDULE_WORDS_H_

#include <string>
#include <string_view>

#include "store/brell_reg_ini_file.h"

namespace vx {

// When the job in `section` runs, in words, from its time values
// (iCustomTimeType and what each type reads), its days (iFrequency and its
// data), its start window and its exclusion dates: "weekdays at 02:30",
// "every 10 seconds from 08:00 to 18:00", "on the last day of the month at
// 23:00", "on demand". A job that can never start says "never (why)".
std::string ScheduleInWords(TBrellRegIniFile& store, std::string_view section);

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_SCHEDULE_WORDS_H_
