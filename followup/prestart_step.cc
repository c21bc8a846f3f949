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

namespace vx {
namespace {

bool DiskSpaceTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  std::string subject = store.ReadText(job, "sDiskFreeDrive", "c");
  if (!NamesDrive(subject)) return true;
  bool is_letter = subject.front() != '/';
  int32_t required = store.ReadNumber(job, "iDiskFreeMb", 10);
  int64_t free_mb = FreeMegabytes(DriveRoot(context.source, subject));
  if (context.debug()) {
    std::string drive = is_letter ? subject.substr(0, 1) : subject;
    context.log.Log("Debug:  prestart: Drive: " + drive + " " + std::to_string(free_mb) +
                        "mb, test against: " + std::to_string(required) + "mb",
                    job);
  }
  return free_mb >= required;
}

bool FileTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  int32_t mode = store.ReadNumber(job, "iPreFileFlag", 0);
  std::string file = store.ReadText(job, "sPreStartFile", "");
  std::optional<FileInfo> info = StatFile(file);
  bool exists = info && info->kind != FileKind::kDirectory;
  bool passed = true;
  if (mode == 0) passed = exists;
  if (mode == 1) passed = !exists;
  if (context.debug()) {
    context.log.Log("Debug:  Check file exist: " + file + " :" + BoolText(passed), job);
  }
  return passed;
}

bool DirectoryTest(ServiceContext& context, TBrellRegIniFile& store, const std::string& job) {
  int32_t mode = store.ReadNumber(job, "iPreDirFlag", 0);
  std::string dir = store.ReadText(job, "sPreDir", "");
  int count = DirectoryFileCount(dir);
  bool passed = true;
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
  std::string name = store.ReadText(job, "sVarName", "");
  if (name.empty()) return true;
  int32_t mode = store.ReadNumber(job, "iVarEqual", 0);
  bool want_bool = store.ReadFlag(job, "bVarBool", true);
  int32_t want_int = store.ReadNumber(job, "iVarInt", 0);
  std::string want_str = store.ReadText(job, "sVarStr", "");
  TBrellRegIniFile root(context.source, kRootKey);
  std::optional<int> slot = FindVariable(root, name);
  if (!slot) return true;
  std::string index = std::to_string(*slot);
  bool equal;
  switch (root.ReadNumber("Variables", "VarType" + index, 0)) {
    case 0:
      if (context.debug()) {
        context.log.Log(
            "Debug:  prestart, checking variable: " + name + " to: " + BoolText(want_bool), job);
      }
      equal = root.ReadFlag("Variables", "VarBool" + index, true) == want_bool;
      break;
    case 1:
      equal = root.ReadNumber("Variables", "VarInt" + index, 0) == want_int;
      break;
    case 2:
      equal = root.ReadText("Variables", "VarStr" + index, "") == want_str;
      break;
    default:
      return true;
  }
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

  if (store.ReadFlag(job_name, "bCheckStartDir", false)) {
    if (context.debug()) {
      context.log.Log("Debug:  Prestart: Checking set start directory flag.", job_name);
    }
    std::string dir = store.ReadText(job_name, "sStartDir", "");
    if (!dir.empty()) {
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
  if (store.ReadFlag(job_name, "bCheckDiskFree", false)) {
    result.disk_space = DiskSpaceTest(context, store, job_name);
  }
  if (store.ReadFlag(job_name, "bCheckFileExist", false)) {
    result.file = FileTest(context, store, job_name);
  }
  if (store.ReadFlag(job_name, "bPreCheckDirContent", false)) {
    result.directory = DirectoryTest(context, store, job_name);
  }
  if (store.ReadFlag(job_name, "bCheckVariable", false)) {
    result.variable = VariableTest(context, store, job_name);
  }
  return result;
}

}  // namespace vx
