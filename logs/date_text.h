#ifndef VANTORIX_LOGS_DATE_TEXT_H_
#define VANTORIX_LOGS_DATE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace vx {

// The service writes every date as "yyyy-mm-dd" and every time as
// "hh:mm:ss am/pm" (12-hour clock, 12 for noon and midnight), whatever the
// locale: logs, status values and job end values all share these texts.
std::string DateText(const LocalDateTime& t);
std::string TimeText(const LocalDateTime& t);
// DateText, one blank, TimeText.
std::string DateTimeText(const LocalDateTime& t);
// The date of a "yyyy-mm-dd" text, as DateText writes it (midnight); nullopt for any other text
// or a day that the calendar does not have.
std::optional<LocalDateTime> DateFromText(std::string_view text);
// The reading of a "yyyy-mm-dd hh:mm:ss am/pm" text, as DateTimeText writes it; nullopt for any
// other text.
std::optional<LocalDateTime> DateTimeFromText(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_LOGS_DATE_TEXT_H_
