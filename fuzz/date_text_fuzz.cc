// libFuzzer target: the "yyyy/mm/dd" date text of frequency lists and
// exclusion dates. A text that parses must name a real calendar day whose
// weekday and day number agree with each other.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/date_time.h"
#include "scheduling/frequency_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<vx::TodayDate> date = vx::ParseDateText(text);
  if (!date) return 0;
  if (date->month < 1 || date->month > 12 || date->day < 1 ||
      date->day > vx::DaysInMonth(date->year, date->month)) {
    std::abort();
  }
  vx::LocalDateTime back = vx::LocalDateTime::FromDayNumber(date->day_number);
  if (back.year != date->year || back.month != date->month || back.day != date->day ||
      back.DayOfWeek() + 1 != date->weekday) {
    std::abort();
  }
  return 0;
}
