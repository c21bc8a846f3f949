/*
 * Writes a LocalDateTime as the service's fixed date and time texts and reads such texts back.
 * Reading checks the length and the shape of the text first, then converts the digits, then checks
 * ranges. DateTimeFromText leaves the first ten characters to DateFromText and adds the time to
 * its result.
 */
#include "logs/date_text.h"

#include <cstdio>

namespace vx {

std::string DateText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

std::string TimeText(const LocalDateTime& t) {
  // Hours 0 and 12 both leave 0 and are shown as 12; hour 13 becomes 1.
  int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour12, t.minute, t.second,
                t.hour < 12 ? "am" : "pm");
  return text;
}

std::string DateTimeText(const LocalDateTime& t) { return DateText(t) + " " + TimeText(t); }

std::optional<LocalDateTime> DateFromText(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-dd";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != '-') return std::nullopt;
  }
  auto number = [text](size_t at, size_t size) {
    int value = 0;
    for (char c : text.substr(at, size)) value = value * 10 + (c - '0');
    return value;
  };
  LocalDateTime date{number(0, 4), number(5, 2), number(8, 2)};
  // The month is checked before the day count is asked. The end of the month is left to the round
  // trip below: 2002-02-29 comes back as 2002-03-01 and is refused.
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  // A day past the month's end comes back from the day count as a day of the next month.
  if (LocalDateTime::FromDayNumber(date.DayNumber()) != date) return std::nullopt;
  return date;
}

std::optional<LocalDateTime> DateTimeFromText(std::string_view text) {
  static constexpr std::string_view kShape = "dd:dd:dd xm";
  // The 11 covers the date and the blank, and makes the accesses at 10 and 11 valid.
  if (text.size() != 11 + kShape.size()) return std::nullopt;
  std::optional<LocalDateTime> t = DateFromText(text.substr(0, 10));
  std::string_view time = text.substr(11);
  if (!t || text[10] != ' ') return std::nullopt;
  for (size_t i = 0; i < time.size(); ++i) {
    bool digit = time[i] >= '0' && time[i] <= '9';
    // The place marked x takes any character here; it is checked for a or p below.
    if (kShape[i] == 'd' ? !digit : kShape[i] != 'x' && time[i] != kShape[i]) return std::nullopt;
  }
  auto number = [time](size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
  int hour = number(0);
  bool pm = time[9] == 'p';
  if ((!pm && time[9] != 'a') || hour < 1 || hour > 12 || number(3) > 59 || number(6) > 59) {
    return std::nullopt;
  }
  // 12 am gives 0, 12 pm gives 12 and 01 pm gives 13.
  t->hour = hour % 12 + (pm ? 12 : 0);
  t->minute = number(3);
  t->second = number(6);
  return t;
}

}  // namespace vx
