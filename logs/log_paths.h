#ifndef VANTORIX_LOGS_LOG_PATHS_H_
#define VANTORIX_LOGS_LOG_PATHS_H_

#include <string>
#include <string_view>

namespace vx {

// The stored defaults of the three logs and the remote-execution log. Jobs moved
// from Windows carry them verbatim, so they still mean "the default log".
inline constexpr char kDefaultJobLog[] = "c:\\vxrun.log";
inline constexpr char kDefaultDebugLog[] = "c:\\vxdebug.log";
inline constexpr char kDefaultFileOperationLog[] = "c:\\ftpfile.log";
inline constexpr char kDefaultRexecLog[] = "c:\\REXEC.LOG";

// The file a stored log path names: an empty value or one of the Windows
// defaults above becomes the file of the same name in "<home>/log/"; any other
// value is used as it is.
std::string LogFilePath(std::string_view stored, std::string_view windows_default,
                        const std::string& home);

}  // namespace vx

#endif  // VANTORIX_LOGS_LOG_PATHS_H_
