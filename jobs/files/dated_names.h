#ifndef VANTORIX_JOBS_FILES_DATED_NAMES_H_
#define VANTORIX_JOBS_FILES_DATED_NAMES_H_

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/date_time.h"

namespace vx {

// Dated names let file and FTP jobs keep every run's output apart: a date stamp of today's local
// date ("yymmdd", 020414 on 14 April 2002) and counters, the first free name winning. The
// routines only form names; they create nothing, so two callers racing for the same name must
// still create it exclusively.

// `value` in decimal, left-padded with "0" to `width`; a longer number is not cut (5 and 3 give
// "005", 100 and 2 give "100").
std::string ZeroPaddedNumber(uint16_t value, uint16_t width);

// "yymmdd" of the calendar date of `today`; the time of day plays no part.
std::string DateStamp(const LocalDateTime& today);

// Today's date stamp followed by `text` ("7" gives "0204147" on 14 April 2002).
std::string DatePrefixedText(const std::string& text, Clock* clock);

// prefix + stamp + "NN.EEE" for the first counters, in the order 00.000, 00.001, ... 00.999,
// 01.000, ... 99.999, for which no file exists (a folder of that name does not count). The
// prefix is used as it is: a folder prefix must end in "/", anything else is the start of the
// file name. Empty when all 100,000 names of the day are taken.
std::string UniqueDatedFileName(const std::string& prefix, Clock* clock);

// prefix + stamp + "NN" + "/" for the first counter 00 ... 99, then 100, for which no folder
// exists (a file of that name does not count). Empty when all 101 are taken.
std::string UniqueDatedFolderName(const std::string& prefix, Clock* clock);

// The searches behind the two routines above, with the test for a taken candidate passed in.
using NameTakenTest = std::function<bool(const std::string& candidate)>;
std::string FirstFreeDatedFileName(const std::string& prefix, const std::string& stamp,
                                   const NameTakenTest& taken);
std::string FirstFreeDatedFolderName(const std::string& prefix, const std::string& stamp,
                                     const NameTakenTest& taken);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_DATED_NAMES_H_
