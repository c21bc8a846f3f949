/*
 * Converts between broken-down wall-clock readings and day counts with the C++ calendar types, so
 * that moving a reading becomes integer arithmetic. PlusMilliseconds flattens a reading into one
 * millisecond count, adds, and splits the sum again through FromDayNumber. No time zone takes
 * part, so every day has exactly 86,400,000 ms.
 */
#include "platform/date_time.h"

#include <chrono>

namespace vx {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

std::chrono::sys_days ToSysDays(const LocalDateTime& t) {
  return std::chrono::sys_days(std::chrono::year(t.year) / t.month / t.day);
}

}  // namespace

int LocalDateTime::DayOfWeek() const {
  return static_cast<int>(std::chrono::weekday(ToSysDays(*this)).c_encoding());
}

int64_t LocalDateTime::DayNumber() const { return ToSysDays(*this).time_since_epoch().count(); }

int64_t LocalDateTime::MillisecondOfDay() const {
  return ((hour * 60 + minute) * 60 + second) * int64_t{1000} + millisecond;
}

LocalDateTime LocalDateTime::FromDayNumber(int64_t day_number) {
  std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(day_number))};
  LocalDateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return t;
}

LocalDateTime LocalDateTime::PlusMilliseconds(int64_t ms) const {
  int64_t total = DayNumber() * kMsPerDay + MillisecondOfDay() + ms;
  int64_t days = total / kMsPerDay;
  int64_t rest = total % kMsPerDay;
  // Division truncates toward zero, so a total before 1970 can leave a negative rest: -1 ms gives
  // day 0, rest -1, corrected to day -1, rest 86,399,999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  LocalDateTime t = FromDayNumber(days);
  t.millisecond = static_cast<int>(rest % 1000);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.hour = static_cast<int>(rest / 3'600'000);
  return t;
}

}  // namespace vx
