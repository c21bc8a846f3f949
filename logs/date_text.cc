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

}  // namespace vx
