#include "scheduling/clock_jumps.h"

namespace vx {
namespace {

constexpr int64_t kMsPerHour = 3'600'000;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

int64_t WallMs(int64_t day, int hour, int minute, int second) {
  return day * kMsPerDay + hour * kMsPerHour + minute * int64_t{60'000} + second * int64_t{1000};
}

}  // namespace

bool WallInterval::Covers(int64_t day, int hour, int minute, int second) const {
  int64_t at = WallMs(day, hour, minute, second);
  return at > after_ms && at < before_ms;
}

bool WallInterval::CoversMinute(int64_t day, int hour, int minute) const {
  return Covers(day, hour, minute, 0);
}

bool WallInterval::CoversMinuteOfAnyHour(int minute) const {
  if (empty()) return false;
  for (int64_t hour = after_ms / kMsPerHour * kMsPerHour; hour < before_ms; hour += kMsPerHour) {
    int64_t at = hour + minute * int64_t{60'000};
    if (at > after_ms && at < before_ms) return true;
  }
  return false;
}

}  // namespace vx
