#ifndef VANTORIX_JOBS_SYSTEM_MESSAGE_HEADERS_H_
#define VANTORIX_JOBS_SYSTEM_MESSAGE_HEADERS_H_

#include <string>

#include "platform/clock.h"
#include "platform/date_time.h"

namespace vx {

// "Date: Tue, 16 Apr 2002 10:05:30 +0200": the reading's local time with its
// offset from UTC, in English as mail readers expect whatever the locale.
std::string DateHeader(const ClockReading& reading);

// "Message-ID: <...@domain>", unique for every call; "vantorix.local" stands
// in for an empty domain.
std::string MessageIdHeader(const LocalDateTime& now, const std::string& domain);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_MESSAGE_HEADERS_H_
