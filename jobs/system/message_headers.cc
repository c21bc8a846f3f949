/*
 * Formats the Date and Message-ID header lines from a clock reading, without a line end; the
 * caller has to add it.
 */
#include "jobs/system/message_headers.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace vx {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string DateHeader(const ClockReading& reading) {
  const LocalDateTime& now = reading.local;
  int offset = reading.utc_offset_minutes;
  // The sign is printed apart from the digits, so the division needs the magnitude: -210 minutes
  // gives 3 and 30, printed as -0330.
  int magnitude = std::abs(offset);
  char text[80];
  std::snprintf(text, sizeof text, "Date: %s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kDays[now.DayOfWeek()], now.day, kMonths[(now.month - 1) % 12], now.year, now.hour,
                now.minute, now.second, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

std::string MessageIdHeader(const LocalDateTime& now, const std::string& domain) {
  // Seeded once and kept between calls; the 64-bit draw tells apart two messages made within the
  // same second.
  static std::mt19937_64 random{std::random_device{}()};
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.%016llx", now.year, now.month, now.day,
                now.hour, now.minute, now.second, static_cast<unsigned long long>(random()));
  return "Message-ID: <" + std::string(text) + "@" + (domain.empty() ? "vantorix.local" : domain) +
         ">";
}

}  // namespace vx
