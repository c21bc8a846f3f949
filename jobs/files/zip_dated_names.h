#ifndef VANTORIX_JOBS_FILES_ZIP_DATED_NAMES_H_
#define VANTORIX_JOBS_FILES_ZIP_DATED_NAMES_H_

#include <optional>
#include <string>

#include "jobs/files/dated_names.h"
#include "platform/date_time.h"

namespace vx {

// The zip and unzip jobs date their archives and extraction folders with a four-digit year:
// prefix + "yyyymmdd" + "." + n, n = 0 ... 255 in decimal without padding (20020414.0,
// 20020414.1, ... on 14 April 2002), so that every run of a day gets its own.

// "yyyymmdd" of the calendar date of `today`.
std::string ZipDateStamp(const LocalDateTime& today);

// prefix + stamp + "." + n for the first n for which `taken` is false; nullopt when all 256
// names are taken.
std::optional<std::string> FirstFreeZipName(const std::string& prefix, const std::string& stamp,
                                            const NameTakenTest& taken);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_DATED_NAMES_H_
