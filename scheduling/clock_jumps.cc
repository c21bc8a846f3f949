/*
 * Finds whether a given minute of some hour begins inside a wall-clock interval.
 */
#include "scheduling/clock_jumps.h"

namespace vx {
namespace {

constexpr int64_t kMsPerHour = 3'600'000;

}  // namespace

bool WallInterval::CoversMinuteOfAnyHour(int minute) const {
  if (empty()) return false;
  // Starts from the hour holding after_ms, whose minute may still lie ahead.
  for (int64_t hour = after_ms / kMsPerHour * kMsPerHour; hour < before_ms; hour += kMsPerHour) {
    int64_t at = hour + minute * int64_t{60'000};
    if (at > after_ms && at < before_ms) return true;
  }
  return false;
}

}  // namespace vx
