#ifndef VANTORIX_JOBS_FILES_FTP_FILE_SETS_H_
#define VANTORIX_JOBS_FILES_FTP_FILE_SETS_H_

#include <string>

#include "platform/ftp_connection.h"
#include "runtime/job_handler.h"

namespace vx {

// The FTP connection's two operations on a pattern of remote files, with their own debug lines
// (through the FTP debug writer, when `handler.debug` is on) and file-operation entries.

// Downloads the files of the current remote folder that match the name part of `pattern` into
// `local_folder` (ending in "/"), names in `target_case`; folders are passed over. The number
// received, or -1 when nothing matched or the listing failed, or at the first failed file.
int GetFtpFiles(HandlerContext& handler, FtpConnection& ftp, const std::string& pattern,
                const std::string& local_folder, int32_t target_case, const std::string& job);

// Deletes the remote files that match `pattern`: in the current remote folder by bare name, or
// in the pattern's own folder when it holds a "/". `unix_host` (ftUnix) names the current folder
// with a "/" in the debug lines. The number deleted.
int DeleteFtpFiles(HandlerContext& handler, FtpConnection& ftp, const std::string& pattern,
                   bool unix_host, const std::string& job);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_FTP_FILE_SETS_H_
