/*
 * Runs the checks a job asks for before its start and gathers the verdicts in one PrestartResult.
 * RunPrestartStep opens the job group's store and calls a check only when the job's switch for it
 * is on; a verdict that is not set keeps its default, which counts as passed. A failed check does
 * not stop the later ones, so the caller gets all the verdicts together.
 */
#include "followup/prestart_step.h"

#include <cstdint>
#include <optional>

#include "followup/bool_text.h"
#include "followup/variable_slot.h"
#include "platform/current_directory.h"
#include "platform/directory_file_count.h"
#include "platform/file_info.h"
#include "runtime/drive_space.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

bool DiskSpaceTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  std::string subject = ReadValue(store, job, values::kDiskFreeDrive);
  // A subject that names no drive means there is nothing to test: an upper case D passes whatever
  // space is required.
  if (!NamesDrive(subject)) return true;
  bool is_letter = subject.front() != '/';
  int32_t required = ReadValue(store, job, values::kDiskFreeMb);
  int64_t free_mb = FreeMegabytes(DriveRoot(context.source, subject));
  if (context.debug()) {
    std::string drive = is_letter ? subject.substr(0, 1) : subject;
    context.log.Log("Debug:  prestart: Drive: " + drive + " " + std::to_string(free_mb) +
                        "mb, test against: " + std::to_string(required) + "mb",
                    job);
  }
  // Exactly the required amount is enough. A letter without a mapping counts as 0 MB, so it fails
  // against 10 but passes when 0 is required.
  return free_mb >= required;
}

bool FileTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  int32_t mode = ReadValue(store, job, values::kPreFileFlag);
  std::string file = ReadValue(store, job, values::kPreStartFile);
  std::optional<FileInfo> info = StatFile(file);
  // A directory does not count as the file, so a folder of that name fails mode 0 and passes mode
  // 1.
  bool exists = info && info->kind != FileKind::kDirectory;
  // Stays true for a mode other than 0 and 1, so an unknown mode never holds a job back.
  bool passed = true;
  if (mode == 0) passed = exists;
  if (mode == 1) passed = !exists;
  if (context.debug()) {
    context.log.Log("Debug:  Check file exist: " + file + " :" + BoolText(passed), job);
  }
  return passed;
}

bool DirectoryTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  int32_t mode = ReadValue(store, job, values::kPreDirFlag);
  std::string dir = ReadValue(store, job, values::kPreDir);
  int count = DirectoryFileCount(dir);
  bool passed = true;
  // The count is -1 when the directory is not found, so a missing directory passes as empty in
  // mode 0 and fails in mode 1.
  if (mode == 0) passed = count <= 0;
  if (mode == 1) passed = count > 0;
  if (context.debug()) {
    context.log.Log("Debug:  Check dir contents: " + dir + ": " +
                        (count < 0 ? std::string("Directory not found") : BoolText(passed)),
                    job);
  }
  return passed;
}

bool VariableTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  std::string name = ReadValue(store, job, values::kVarName);
  if (name.empty()) return true;
  int32_t mode = ReadValue(store, job, values::kVarEqual);
  bool want_bool = ReadValue(store, job, values::kVarBool);
  int32_t want_int = ReadValue(store, job, values::kVarInt);
  std::string want_str = ReadValue(store, job, values::kVarStr);
  // Variables are kept under the root key and shared by the job groups, unlike the job's own
  // values in the group store.
  TBrellRegIniFile root(context.source, kRootKey);
  std::optional<int> slot = FindVariable(root, name);
  // A name that is not among the variables passes, even in mode 0.
  if (!slot) return true;
  bool equal;
  switch (ReadValue(root, "Variables", values::kVariableType, *slot)) {
    case 0:
      if (context.debug()) {
        context.log.Log(
            "Debug:  prestart, checking variable: " + name + " to: " + BoolText(want_bool), job);
      }
      equal = ReadValue(root, "Variables", values::kVariableBool, *slot) == want_bool;
      break;
    case 1:
      equal = ReadValue(root, "Variables", values::kVariableInt, *slot) == want_int;
      break;
    case 2:
      equal = ReadValue(root, "Variables", values::kVariableStr, *slot) == want_str;
      break;
    default:
      // Leaves before equal is read, since an unknown type gives it no value.
      return true;
  }
  // With a stored 5 and a wanted 4, mode 0 fails and mode 1 passes; another mode passes either
  // way.
  if (mode == 0) return equal;
  if (mode == 1) return !equal;
  return true;
}

}  // namespace

PrestartResult RunPrestartStep(ServiceContext& context, const std::string& job_name) {
  PrestartResult result;
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  if (context.debug())
    context.log.Log("Debug:  Prestart: Checking for prestart activities.", job_name);

  if (ReadValue(store, job_name, values::kCheckStartDir)) {
    if (context.debug()) {
      context.log.Log("Debug:  Prestart: Checking set start directory flag.", job_name);
    }
    std::string dir = ReadValue(store, job_name, values::kStartDir);
    if (!dir.empty()) {
      // Set before the change is tried, so the caller gets the directory even when the change
      // fails. That failure shows only in the job log and turns no verdict to false.
      result.start_directory = dir;
      if (context.debug())
        context.log.Log("Debug:  Prestart: Attempt to set dir to " + dir, job_name);
      bool changed = ChangeCurrentDirectory(dir);
      if (context.settings.log_job_prestarts) {
        context.log.Log(changed ? "Job  prestart: Directory changed to: " + dir
                                : "Job  prestart: Directory could not be changed to: " + dir,
                        job_name);
      }
    }
  }
  if (ReadValue(store, job_name, values::kCheckDiskFree)) {
    result.disk_space = DiskSpaceTest(context, store, job_name);
  }
  if (ReadValue(store, job_name, values::kCheckFileExist)) {
    result.file = FileTest(context, store, job_name);
  }
  if (ReadValue(store, job_name, values::kPreCheckDirContent)) {
    result.directory = DirectoryTest(context, store, job_name);
  }
  if (ReadValue(store, job_name, values::kCheckVariable)) {
    result.variable = VariableTest(context, store, job_name);
  }
  return result;
}

}  // namespace vx
