/*
 * Runs a copy job pair by pair, every source with every target, and afterwards deletes the sources
 * if the job asks for it. The settings are read once into a template that each pair completes with
 * its own pattern and target. All pairs share one set of copied paths, which later limits what
 * DeleteSources may remove. A job with the alternate engine branches off before any of this.
 */
#include "jobs/files/copy_job.h"

#include <set>

#include "jobs/files/alternate_copy.h"
#include "jobs/files/copied_sources.h"
#include "jobs/files/copy_target.h"
#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"
#include "jobs/files/path_parts.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The defaults are placeholders until ReadCopyValues fills them; pass.pattern and pass.target stay
// unset there, as they differ for each pair.
struct CopyValues {
  bool subfolders = false;
  bool delete_sources = false;
  bool stop_after_fail = true;
  PassSettings pass;
};

CopyValues ReadCopyValues(TBrellRegIniFile& store, const std::string& job) {
  CopyValues values;
  values.subfolders = ReadValue(store, job, values::kFileDoSubdirs);
  values.delete_sources = ReadValue(store, job, values::kFileDelSource);
  values.stop_after_fail = ReadValue(store, job, values::kStopAfterFail);
  PassSettings& pass = values.pass;
  pass.job_name = job;
  pass.target_case = ReadValue(store, job, values::kTargetCase);
  pass.new_days = ReadValue(store, job, values::kDaysSelNum);
  pass.old_days = ReadValue(store, job, values::kOldDaysSelNum);
  pass.block_size = ReadValue(store, job, values::kBufferSize);
  pass.keep_date = ReadValue(store, job, values::kFileSetOrigDate);
  pass.newer_only = ReadValue(store, job, values::kFileNewerOnly);
  // A copy with subfolders keeps the files' names.
  pass.unique_names = !values.subfolders && ReadValue(store, job, values::kCreateUniqueName);
  // Set only when the sources are to be deleted. The delete passes in DeleteSources build their
  // own settings and leave this at its default.
  pass.no_match_success = values.delete_sources;
  return values;
}

// One source-target pair; true when it succeeded.
bool CopyPair(HandlerContext& handler, const CopyValues& values, const std::string& source,
              const std::string& target) {
  // A copy, so one pair's pattern and target do not leak into the next. The pointer to the set of
  // copied paths is copied with it and still leads to the job's one set.
  PassSettings pass = values.pass;
  pass.pattern = source;
  pass.target = target;
  bool copied = ProcessMatchingFiles(handler, PassOperation::kCopy, pass);
  if (!values.subfolders) return copied;
  // The subfolders are walked even when the top folder's pass failed; the pair needs both to
  // succeed.
  bool walked = ProcessSubfolders(handler, FolderPart(source), target, pass);
  return copied && walked;
}

// Deletes the sources of a job whose every pair succeeded, of a single file or a folder tree
// only what was copied; the job's result, changed only by a delete pass.
bool DeleteSources(HandlerContext& handler, const CopyValues& values,
                   const std::vector<std::string>& sources, const std::set<std::string>& copied,
                   bool result) {
  const std::string& job = values.pass.job_name;
  for (const std::string& source : sources) {
    if (values.subfolders || NamePart(source).find('*') == std::string::npos) {
      // The outcome goes to the debug log only and leaves the job's result alone.
      bool deleted = DeleteCopiedSources(source, copied, handler.use_recycle_bin, handler.trash);
      if (!handler.debug) continue;
      handler.log.Log(
          values.subfolders
              ? "Debug: . Source file: " + source + (deleted ? " deleted" : " deletion failure")
              : "Debug: . File: " + source + " delete" + SuccessText(deleted),
          job);
      continue;
    }
    // Repeats the copy's age limits, so files the copy passed over for their age are not selected
    // here either. Each such pass replaces the result, so the last one counts.
    result = ProcessMatchingFiles(handler, PassOperation::kDelete,
                                  PassSettings{.job_name = job,
                                               .pattern = source,
                                               .new_days = values.pass.new_days,
                                               .old_days = values.pass.old_days});
  }
  return result;
}

}  // namespace

JobOutcome RunCopyJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  const std::string& job = run.job_name;
  std::vector<std::string> sources = ReadFileList(store, job, kSourceList);
  if (ReadValue(store, job, values::kAlternateCopy)) {
    return AlternateCopy(handler, store, job, sources) ? JobOutcome::kSucceeded
                                                       : JobOutcome::kFailed;
  }
  CopyValues values = ReadCopyValues(store, job);
  std::set<std::string> copied;
  // Points to a local set, which has to live until the deletion below is done.
  values.pass.copied = &copied;
  // Starts as false, so a job without a single source-target pair fails.
  bool result = false;
  bool every_pair = true;
  int pairs = 0;
  for (const std::string& source : sources) {
    for (const std::string& target : ReadFileList(store, job, kTargetList)) {
      result = CopyPair(handler, values, source, ResolveCopyTarget(target, source, &handler.clock));
      ++pairs;
      // Remembers a failure that result forgets: if pair 1 fails and pair 2 succeeds without
      // stop_after_fail, the job succeeds but its sources stay.
      if (!result) every_pair = false;
      if (!result && values.stop_after_fail) break;
    }
    // The break above left only the target loop; this one ends the sources as well.
    if (!every_pair && values.stop_after_fail) break;
  }
  // Without a single pair nothing was copied, so nothing may be deleted.
  if (values.delete_sources && every_pair && pairs > 0) {
    result = DeleteSources(handler, values, sources, copied, result);
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
