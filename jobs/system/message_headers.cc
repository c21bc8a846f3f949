#include "jobs/system/message_headers.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "platform/local_time.h"

namespace vx {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Minutes east of UTC of a local reading.
int64_t OffsetMinutes(const LocalDateTime& now) {
  std::optional<int64_t> instant_ns = InstantOf(now);
  if (!instant_ns) return 0;
  int64_t local_ms = now.DayNumber() * 86'400'000 + now.MillisecondOfDay();
  int64_t utc_ms = *instant_ns / 1'000'000;
  int64_t diff_ms = local_ms - utc_ms;
  return (diff_ms >= 0 ? diff_ms + 30'000 : diff_ms - 30'000) / 60'000;
}

}  // namespace

std::string DateHeader(const LocalDateTime& now) {
  int64_t offset = OffsetMinutes(now);
  int64_t magnitude = std::llabs(offset);
  char text[80];
  std::snprintf(text, sizeof text, "Date: %s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kDays[now.DayOfWeek()], now.day, kMonths[(now.month - 1) % 12], now.year, now.hour,
                now.minute, now.second, offset < 0 ? '-' : '+', static_cast<int>(magnitude / 60),
                static_cast<int>(magnitude % 60));
  return text;
}

std::string MessageIdHeader(const LocalDateTime& now, const std::string& domain) {
  static std::mt19937_64 random{std::random_device{}()};
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.%016llx", now.year, now.month, now.day,
                now.hour, now.minute, now.second, static_cast<unsigned long long>(random()));
  return "Message-ID: <" + std::string(text) + "@" + (domain.empty() ? "vantorix.local" : domain) +
         ">";
}

}  // namespace vx
