/*
 * Receives or deletes the remote files that fit a pattern, by listing one folder and testing each
 * entry's name. Both functions ask the connection for the list once, act on the matches in its
 * order and report through the handler's logs. They differ on failure: a download stops at the
 * first file it cannot receive, while a deletion goes on and leaves that file out of the count.
 */
#include "jobs/files/ftp_file_sets.h"

#include <optional>
#include <vector>

#include "jobs/files/file_pass.h"
#include "jobs/files/path_parts.h"
#include "jobs/files/wildcard_match.h"
#include "store/store_source.h"

namespace vx {

int GetFtpFiles(HandlerContext& handler, FtpConnection& ftp, const std::string& pattern,
                const std::string& local_folder, int32_t target_case, const std::string& job) {
  std::optional<std::vector<FtpListEntry>> entries = ftp.List("");
  if (!entries) return -1;
  std::string name_pattern = NamePart(pattern);
  bool matched = false;
  int count = 0;
  for (const FtpListEntry& entry : *entries) {
    if (!MatchesWildcard(entry.name, name_pattern)) continue;
    // Set before the folder check, so a pattern that fits folders alone gives 0, not -1.
    matched = true;
    if (entry.folder) continue;
    std::string local = local_folder + InCase(entry.name, target_case);
    bool received = ftp.GetFile(entry.name, local);
    handler.operation_log.Write(kOpFtpReceive, job, entry.name, received, handler.source.hive,
                                kRootKey, local);
    if (handler.debug) {
      handler.log.FtpDebug(
          "Debug:  FTP (comp) Getfile: " + entry.name + (received ? " successful." : " failed."),
          job);
    }
    // The files received before this one stay in the local folder.
    if (!received) return -1;
    ++count;
  }
  return matched ? count : -1;
}

int DeleteFtpFiles(HandlerContext& handler, FtpConnection& ftp, const std::string& pattern,
                   bool unix_host, const std::string& job) {
  bool own_folder = pattern.find('/') != std::string::npos;
  std::string folder = FolderPart(pattern);
  if (!own_folder) {
    // The current folder's name serves the debug lines alone: without a "/" in the pattern, files
    // are deleted by bare name.
    folder = ftp.current_folder();
    if (!folder.empty() && !folder.ends_with('/') && unix_host) folder += "/";
  }
  std::optional<std::vector<FtpListEntry>> entries =
      ftp.List(own_folder ? FolderPart(pattern) : "");
  if (!entries) return 0;
  std::string name_pattern = NamePart(pattern);
  int count = 0;
  for (const FtpListEntry& entry : *entries) {
    if (!MatchesWildcard(entry.name, name_pattern)) continue;
    bool deleted = ftp.DeleteFile(own_folder ? folder + entry.name : entry.name);
    if (deleted) ++count;
    if (handler.debug) {
      handler.log.FtpDebug("Debug:  FTP (comp) deletefile: " + folder + entry.name +
                               (deleted ? " successful." : " failed."),
                           job);
    }
  }
  return count;
}

}  // namespace vx
