/*
 * Turns a zip job's stored settings into calls on one TBrellZip object. The archive name is
 * settled first; then, for one file pattern after another, the date threshold is worked out, the
 * files are collected and an Add call puts them in. The object is shared, so its argument list and
 * options are set afresh on each turn, while the archive name and progress callback stay. A
 * failing pattern makes the job fail but lets later ones run, whereas an unusable destination ends
 * it at once.
 */
#include "jobs/files/zip_add_job.h"

#include "jobs/files/file_dates.h"
#include "jobs/files/file_job_lists.h"
#include "jobs/files/path_parts.h"
#include "jobs/files/zip_collect.h"
#include "jobs/files/zip_component.h"
#include "jobs/files/zip_dated_names.h"
#include "logs/date_text.h"
#include "platform/file_info.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

// A name no file holds (a folder of that name does not count).
bool FileExists(const std::string& path) {
  // StatLink reports a link as a link, so even a link to a folder counts as a taken name.
  std::optional<FileInfo> info = StatLink(path);
  return info && info->kind != FileKind::kDirectory;
}

// What the threshold settings of file pattern `index` make of it: nullopt when the rule takes no
// file at all (an unknown date type), or when the date text is not a date (`bad_date` then
// holds it).
std::optional<ZipCollectRule> Rule(TBrellRegIniFile& store, const std::string& job, int index,
                                   std::string pattern, const LocalDateTime& today,
                                   std::optional<std::string>* bad_date) {
  ZipCollectRule rule{std::move(pattern), std::nullopt};
  if (!ReadValue(store, job, values::kZipNewFile, index)) return rule;
  // Only the date goes in, so the threshold is a whole day: with date type 0, a file written
  // earlier today is still taken.
  int64_t day =
      static_cast<int64_t>(DaysSince1899(LocalDateTime{today.year, today.month, today.day}));
  switch (ReadValue(store, job, values::kZipDateType, index)) {
    case 0:
      break;
    case 1:
      // On 14 April 2002, day 37360, a setting of 7 gives day 37353, and files of that day still
      // count.
      day -= ReadValue(store, job, values::kZipDateDays, index);
      break;
    case 2: {
      std::string text = ReadValue(store, job, values::kZipDateString, index);
      std::optional<LocalDateTime> date = DateFromText(text);
      if (!date) {
        *bad_date = text;
        return std::nullopt;
      }
      day = static_cast<int64_t>(DaysSince1899(*date));
      break;
    }
    default:
      // bad_date stays unset here, which is how the caller knows to pass over the pattern without
      // failing the job.
      return std::nullopt;
  }
  rule.threshold_day = day;
  return rule;
}

bool AddToArchive(HandlerContext& handler, const std::string& job_name) {
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job_name);
  };
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  LocalDateTime today = handler.clock.Now();
  TBrellZip zip;
  zip.OnProgress = handler.pump;
  bool result = true;

  if (ReadValue(store, job_name, values::kZipDestType) == 0) {
    zip.ZipFilename = ReadValue(store, job_name, values::kZipDestFile);
  } else {
    std::string folder = ReadValue(store, job_name, values::kZipDestFldr);
    if (folder.empty() || folder.back() != '/') {
      debug("Debug:  Zip: bad format in dest dir: " + folder);
      return false;
    }
    std::optional<std::string> name = FirstFreeZipName(folder, ZipDateStamp(today), FileExists);
    if (!name) {
      debug("Debug:  Zip: all 256 dated archive names of the day are taken in: " + folder);
      return false;
    }
    zip.ZipFilename = *name;
  }
  zip.Unattended = true;

  bool dir_names = ReadValue(store, job_name, values::kZipDirNames);
  bool hidden = ReadValue(store, job_name, values::kZipHidden);
  for (int index = 0; index < kMaxFileListEntries; ++index) {
    std::string spec = ReadValue(store, job_name, values::kZipFileSpec, index);
    // The first empty entry ends the list: with entries 0, 1 and 3 set, entry 3 is never reached.
    if (spec.empty()) break;
    zip.FSpecArgs.clear();
    zip.AddOptions = {};
    bool recurse = ReadValue(store, job_name, values::kZipRecurse, index);
    // Recursion turns folder names on by itself; otherwise a/x.log and b/x.log would both be
    // stored as x.log.
    zip.AddOptions.AddDirNames = dir_names || recurse;
    zip.AddOptions.AddHiddenFiles = hidden;

    std::string folder = FolderPart(spec);
    std::optional<std::string> bad_date;
    std::optional<ZipCollectRule> rule =
        Rule(store, job_name, index, NamePart(spec), today, &bad_date);
    if (bad_date) {
      handler.log.Log("Job  Zip: " + EntryName(values::kZipDateString, index) +
                          " is not a date (yyyy-mm-dd): " + *bad_date,
                      job_name);
      result = false;
      continue;
    }
    if (!rule) continue;
    // The collected paths begin with this same folder text, which lets StoredName cut it off
    // again.
    zip.RootDir = folder;
    CollectFiles(folder, *rule, &zip.FSpecArgs);
    if (recurse) CollectSubfolders(folder, *rule, &zip.FSpecArgs);
    if (zip.FSpecArgs.empty()) continue;

    if (recurse) debug("Debug:  Zip: starting zip to file: " + zip.ZipFilename);
    if (!zip.Add()) {
      debug(recurse ? "Debug:  Zip: Error during zip to file: " + zip.ZipFilename
                    : "Debug:  Zip: Error in the Zip DLL");
      for (const std::string& problem : zip.Problems()) debug("Debug:  Zip: " + problem);
      debug("Debug:  Zip: " + zip.ErrorText());
      result = false;
    }
  }
  return result;
}

}  // namespace

JobOutcome RunZipAddJob(HandlerContext& handler, const JobRun& run) {
  return AddToArchive(handler, run.job_name) ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
