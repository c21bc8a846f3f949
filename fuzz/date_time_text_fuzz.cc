// libFuzzer target: the "yyyy-mm-dd hh:mm:ss am/pm" texts of the status values
// that the console and /metrics read. A text that parses is a real moment and
// writes back as the same text, letter case of am/pm aside.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "logs/date_text.h"
#include "platform/ascii.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<vx::LocalDateTime> moment = vx::DateTimeFromText(text);
  if (!moment) return 0;
  vx::LocalDateTime day = vx::LocalDateTime::FromDayNumber(moment->DayNumber());
  if (day.year != moment->year || day.month != moment->month || day.day != moment->day ||
      moment->hour < 0 || moment->hour > 23 || moment->minute < 0 || moment->minute > 59 ||
      moment->second < 0 || moment->second > 59) {
    std::abort();
  }
  if (vx::ToLowerAscii(vx::DateTimeText(*moment)) != vx::ToLowerAscii(text)) std::abort();
  return 0;
}
