/*
 * Formats a wall-clock reading as zero-padded text down to the second; milliseconds are left out,
 * not rounded.
 */
#include "platform/iso_time.h"

#include <cstdio>

namespace vx {

std::string IsoTimeText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace vx
