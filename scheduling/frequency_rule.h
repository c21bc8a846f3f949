#ifndef VANTORIX_SCHEDULING_FREQUENCY_RULE_H_
#define VANTORIX_SCHEDULING_FREQUENCY_RULE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/date_time.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_handle.h"

namespace vx {

// Today's date as the list rebuild samples it once per build.
struct TodayDate {
  int year = 0;
  int month = 0;
  int day = 0;
  // 1 Sunday .. 7 Saturday.
  int weekday = 0;
  int64_t day_number = 0;

  static TodayDate From(const LocalDateTime& now);
};

int DaysInMonth(int year, int month);

// A "yyyy/mm/dd" date text: characters 1-4 year, 6-7 month, 9-10 day, each
// decimal; the separators are not examined. nullopt when it is not such a text.
std::optional<TodayDate> ParseDateText(std::string_view text);

// Whether the job's iFrequency rule selects today. Data that is not a date or
// not a number selects nothing, so it keeps only its own job out of the list.
bool FrequencySelects(TBrellRegIniFile& store, std::string_view section, const TodayDate& today);

// Whether the numbered list (up to its first empty entry) holds today's date.
// Entries that are not dates never match.
bool DateListHoldsToday(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                        const TodayDate& today);

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_FREQUENCY_RULE_H_
