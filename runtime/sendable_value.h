#ifndef VANTORIX_RUNTIME_SENDABLE_VALUE_H_
#define VANTORIX_RUNTIME_SENDABLE_VALUE_H_

#include <string>

#include "logs/log_writer.h"

namespace vx {

// Whether a job's value may go into an FTP command, a mail header, a credentials file or an
// outside command as it is. A value holding a CR, LF or NUL is refused: the job log gets
// "Job  WHAT: NAME holds a line break or NUL character: refused, nothing sent" (without the value,
// which would split the line) and the caller sends nothing.
bool SendableValue(LogWriter& log, const std::string& job, const std::string& what,
                   const std::string& name, const std::string& value);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_SENDABLE_VALUE_H_
