/*
 * Builds a LocalDateTime from its parts in order, checking no ranges.
 */
#include "testing/fake_clock.h"

namespace vx {

LocalDateTime At(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  return LocalDateTime{year, month, day, hour, minute, second, millisecond};
}

}  // namespace vx
