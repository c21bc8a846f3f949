#include "logs/date_text.h"

#include <cstdio>

namespace vx {

std::string DateText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

std::string TimeText(const LocalDateTime& t) {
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
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  // A day past the month's end comes back from the day count as a day of the next month.
  if (LocalDateTime::FromDayNumber(date.DayNumber()) != date) return std::nullopt;
  return date;
}

}  // namespace vx
