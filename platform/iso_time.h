#ifndef VANTORIX_PLATFORM_ISO_TIME_H_
#define VANTORIX_PLATFORM_ISO_TIME_H_

#include <string>

#include "platform/date_time.h"

namespace vx {

// "2002-04-15T10:30:01": a wall-clock reading in ISO 8601, without a zone,
// for texts that other programs read.
std::string IsoTimeText(const LocalDateTime& t);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_ISO_TIME_H_
