/*
 * Turns a job's stored values into a configured TBrellZip, runs it and reports the result as the
 * job outcome. The destination folder is settled first, so a job without a usable one returns
 * before the archive is touched. Options, limits and selected names must all be set before
 * Extract; its texts are read after it. The two limits come from section Config of the root key,
 * the other values from the job's own section. Refusals and limit stops are logged in any case,
 * the other lines only while handler.debug is set.
 */
#include "jobs/files/zip_extract_job.h"

#include <algorithm>
#include <cstdint>

#include "jobs/files/file_job_lists.h"
#include "jobs/files/zip_component.h"
#include "jobs/files/zip_dated_names.h"
#include "platform/directory.h"
#include "platform/file_info.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The defaults of iUnzipMaxMB and iUnzipMaxEntries: room for what scheduled unzips of deliveries
// commonly write, while a 1 GiB file packed into 1 MB is stopped; larger archives need a raised
// setting.
constexpr int32_t kMaxMB = 512;
constexpr int32_t kMaxEntries = 65535;

bool ExtractArchive(HandlerContext& handler, const std::string& job_name) {
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job_name);
  };
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  TBrellZip zip;
  zip.OnProgress = handler.pump;

  std::string destination = ReadValue(store, job_name, values::kUnzipDest);
  // Type 0 extracts into the stored folder itself, which may exist and hold files already; any
  // other value makes a new dated folder.
  if (ReadValue(store, job_name, values::kUnZipDestType) == 0) {
    zip.ExtrBaseDir = destination;
    if (!IsFolder(destination) && !MakeDirectory(destination)) {
      debug("Debug:  Unzip: Unable to create dir: " + destination);
      return false;
    }
  } else {
    // The dated name is appended to this text, so "out/" leads to "out/20020414.0". The empty test
    // has to come first, as back() on an empty string is undefined.
    if (destination.empty() || destination.back() != '/') {
      debug("Debug:  Unzip: bad format in dest dir: " + destination);
      return false;
    }
    // Only folders count as taken. A plain file that holds the name is not skipped: its name is
    // chosen and creating the folder then fails.
    std::optional<std::string> folder =
        FirstFreeZipName(destination, ZipDateStamp(handler.clock.Now()), IsFolder);
    if (!folder) {
      debug("Debug:  Unzip: all 256 dated folder names of the day are taken in: " + destination);
      return false;
    }
    if (!MakeDirectory(*folder)) {
      debug("Debug:  Unzip: Unable to create dir: " + *folder);
      return false;
    }
    zip.ExtrBaseDir = *folder;
  }

  zip.ExtrOptions.ExtrOverWrite = ReadValue(store, job_name, values::kUZipOverwrite);
  zip.ExtrOptions.ExtrDirNames = ReadValue(store, job_name, values::kUZipDirNames);
  zip.ExtrOptions.ExtrFreshen = ReadValue(store, job_name, values::kUZipFreshen);
  TBrellRegIniFile config(handler.source, kRootKey);
  // A negative setting becomes 0 before the cast, which would otherwise make it a huge unsigned
  // limit. The cast precedes the shift so that large settings do not overflow 32 bits; 1 gives
  // 1048576 bytes.
  zip.ExtrOptions.ExtrMaxBytes =
      static_cast<uint64_t>(std::max<int32_t>(ReadValue(config, "Config", values::kUnzipMaxMB), 0))
      << 20;
  zip.ExtrOptions.ExtrMaxEntries = ReadValue(config, "Config", values::kUnzipMaxEntries);
  zip.ZipFilename = ReadValue(store, job_name, values::kUnzipFile);
  zip.Unattended = true;
  if (!ReadValue(store, job_name, values::kUZipAllFiles)) {
    // A list without names leaves FSpecArgs empty, and the whole archive is then extracted.
    for (const std::string& name : ReadFileList(store, job_name, values::kUZipFile)) {
      zip.FSpecArgs.push_back(name.substr(0, kFileEntryLimit));
    }
  }

  debug("Debug:  Unzip: file " + zip.ZipFilename + " extract to: " + zip.ExtrBaseDir);
  bool result = zip.Extract();
  if (!zip.LimitText().empty()) handler.log.Log("Job  Unzip: " + zip.LimitText(), job_name);
  for (const std::string& name : zip.RefusedEntries()) {
    handler.log.Log(
        "Job  Unzip: entry refused, it would be written outside " + zip.ExtrBaseDir + ": " + name,
        job_name);
  }
  if (!result) {
    debug("Debug:  Unzip: failure to unzip: " + zip.ZipFilename);
    for (const std::string& problem : zip.Problems()) debug("Debug:  Unzip: " + problem);
    debug("Debug:  Unzip: " + zip.ErrorText());
  }
  return result;
}

}  // namespace

JobOutcome RunZipExtractJob(HandlerContext& handler, const JobRun& run) {
  return ExtractArchive(handler, run.job_name) ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
