#ifndef VANTORIX_JOBS_FILES_COPY_TARGET_H_
#define VANTORIX_JOBS_FILES_COPY_TARGET_H_

#include <string>

#include "platform/clock.h"

namespace vx {

// The folder a copy's target entry names, as the copy job resolves it for a source entry: a
// "<date>" in it gives the first free dated folder (UniqueDatedFolderName) of the text before
// it, dropping what follows; a pattern source (one holding "*") makes the target a folder; a
// folder target that does not exist is created, one level, an error ignored. Empty when no
// dated folder of the day is free.
std::string ResolveCopyTarget(const std::string& target, const std::string& source, Clock* clock);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_COPY_TARGET_H_
