#include "jobs/files/ftp_job.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jobs/files/dated_names.h"
#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"
#include "jobs/files/ftp_file_sets.h"
#include "jobs/files/path_parts.h"
#include "jobs/files/shell_delete.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/ftp_connection.h"
#include "runtime/sendable_value.h"
#include "store/brell_reg_ini_file.h"
#include "store/password_scramble.h"
#include "store/scramble_settings.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr int kNoTargetSet = 999;

enum Mode { kDownload = 0, kUpload = 1, kDelete = 2 };

// "^" stands for an apostrophe in the job's file, target and folder values.
std::string Apostrophes(std::string text) {
  std::replace(text.begin(), text.end(), '^', '\'');
  return text;
}

std::string WithSlash(const std::string& folder) {
  return folder.ends_with('/') ? folder : folder + "/";
}

// The mode of the local folders a download creates, less the umask.
constexpr mode_t kFolderMode = 0777;

FtpSecurity SecurityOf(int32_t value) {
  switch (value) {
    case 1:
      return FtpSecurity::kExplicitTls;
    case 2:
      return FtpSecurity::kImplicitTls;
    default:
      return FtpSecurity::kNone;
  }
}

bool HasPattern(const std::string& spec) { return NamePart(spec).find('*') != std::string::npos; }

class FtpRun {
 public:
  FtpRun(HandlerContext& handler, const JobRun& run)
      : handler_(handler), job_(run.job_name), store_(handler.source, handler.job_group_key) {}

  bool Run() {
    FtpSettings settings;
    settings.host = ReadValue(store_, job_, values::kFTPServer);
    settings.user = ReadValue(store_, job_, values::kFTPUserId);
    settings.password = UnscrambleStoredPassword(ReadValue(store_, job_, values::kFTPPassword),
                                                 store_.ini_mode(), ReadScrambleKey(store_));
    settings.port = ReadValue(store_, job_, values::kFTPPort);
    settings.passive = ReadValue(store_, job_, values::kFTPPassive);
    if (ReadValue(store_, job_, values::kFTPResolve) == 2) {
      settings.proxy = ReadValue(store_, job_, values::kFTPProxy);
    }
    settings.security = SecurityOf(ReadValue(store_, job_, values::kFTPSecurity));
    settings.verify_certificate = !ReadValue(store_, job_, values::kFTPInsecureTLS);
    unix_host_ = ReadValue(store_, job_, values::kFTPHostType) != 1;
    transfer_type_ = ReadValue(store_, job_, values::kFTPXFerMode);
    mode_ = ReadValue(store_, job_, values::kFTPGetOrSend);
    unique_ = ReadValue(store_, job_, values::kFTPUniqueTarget);
    create_target_ = ReadValue(store_, job_, values::kFTPCreateTarget);
    target_case_ = ReadValue(store_, job_, values::kTargetCase);
    sub_folders_ = ReadValue(store_, job_, values::kFTPDoSubDirs);
    new_days_ = ReadValue(store_, job_, values::kDaysSelNum);
    old_days_ = ReadValue(store_, job_, values::kOldDaysSelNum);
    delete_source_ = ReadValue(store_, job_, values::kFTPDeleteSource);
    server_dir_ = Apostrophes(ReadValue(store_, job_, values::kServerDir));

    if (!AllSendable(settings)) return false;
    FtpConnection ftp(settings, handler_.pump,
                      [this](const std::string& state) { Debug("Debug:  FTP: " + state, ""); });
    ftp_ = &ftp;
    ftp.SetTransferType(transfer_type_ == 1);
    if (!ftp.Connect()) {
      Debug("Debug:  FTP connection failed to: " + settings.host);
      return false;
    }
    Debug("Debug:  FTP connected to: " + settings.host);
    for (int n = 0; n < kMaxFileListEntries; ++n) {
      std::string spec = FileEntry(n);
      if (spec.empty()) break;
      file_done_ = false;
      if (!TargetLoop(n, spec)) {
        result_ = false;
        break;
      }
      DeleteSource(spec);
    }
    ftp.Disconnect();
    return result_;
  }

 private:
  std::string FileEntry(int n) { return Apostrophes(ReadValue(store_, job_, values::kFTPFile, n)); }

  // Every text of the job that can reach the server, checked before anything is sent.
  bool AllSendable(const FtpSettings& settings) {
    std::vector<std::pair<std::string, std::string>> values = {{"sFTPServer", settings.host},
                                                               {"sFTPUserId", settings.user},
                                                               {"sFTPPassword", settings.password},
                                                               {"sFTPProxy", settings.proxy},
                                                               {"sServerDir", server_dir_}};
    for (TextListHandle list : {values::kFTPFile, values::kFTPTarget}) {
      for (int n = 0; n < kMaxFileListEntries; ++n) {
        std::string name = EntryName(list, n);
        std::string value = ReadValue(store_, job_, list, n);
        if ((value.empty() && n > 0) || value == "<nil>") break;
        values.emplace_back(name, value);
      }
    }
    for (const auto& [name, value] : values) {
      if (!SendableValue(handler_.log, job_, "FTP", name, value)) return false;
    }
    return true;
  }

  void Debug(const std::string& line) { Debug(line, job_); }
  void Debug(const std::string& line, const std::string& job) {
    if (handler_.debug) handler_.log.Log(line, job);
  }
  void JobLine(const std::string& line) { handler_.log.Log(line, job_); }
  void Entry(uint16_t code, const std::string& source, bool success, const std::string& target) {
    handler_.operation_log.Write(code, job_, source, success, handler_.source.hive, kRootKey,
                                 target);
  }

  // False when a remote folder could not be set: the run ends.
  bool TargetLoop(int n, const std::string& spec) {
    for (int m = 0; m < kMaxFileListEntries; ++m) {
      std::string target;
      if (unique_) {
        if (m > 0) break;
      } else {
        target = Apostrophes(ReadValue(store_, job_, values::kFTPTarget, m));
        if (target == "<nil>" || (target.empty() && m > 0)) break;
      }
      std::string folder = mode_ == kUpload ? target : server_dir_;
      if (mode_ == kDelete && m == 1) break;
      if (m != last_set_) {
        last_set_ = m;
        if (!folder.empty() && !SetFolder(folder)) return false;
      }
      switch (mode_) {
        case kDownload:
          Download(n, spec, target, folder);
          break;
        case kUpload:
          Upload(n, spec, target, folder);
          break;
        case kDelete:
          Delete(spec);
          break;
        default:
          break;
      }
    }
    return true;
  }

  bool SetFolder(const std::string& folder) {
    if (ftp_->ChangeFolder(folder)) {
      Debug("Debug:  FTP set directory: " + folder + " successful");
      return true;
    }
    if (mode_ == kUpload && create_target_) {
      if (!ftp_->MakeFolder(ToLowerAscii(folder))) {
        Debug("Debug:  FTP unable to create directory: " + folder);
        return false;
      }
      // Entered by the text as configured, or, where names are case-sensitive, by the name it
      // was made under.
      if (!ftp_->ChangeFolder(folder)) ftp_->ChangeFolder(ToLowerAscii(folder));
      return true;
    }
    Debug("Debug:  FTP unable to set directory: " + folder);
    return false;
  }

  void Download(int n, const std::string& spec, const std::string& target,
                const std::string& remote) {
    std::string local = unique_local_ ? *unique_local_ : (target.empty() ? "/" : WithSlash(target));
    if (!unique_local_ && create_target_) MakeDirectories(local, kFolderMode, nullptr);
    if (unique_ && n == 0) {
      std::string base =
          WithSlash(local + Apostrophes(ReadValue(store_, job_, values::kFTPTarget, 0)));
      std::string dated = UniqueDatedFolderName(base, &handler_.clock);
      if (!dated.empty() && MakeDirectories(dated, kFolderMode, nullptr)) {
        Entry(kOpFolderCreate, spec, true, dated);
        Debug("Debug:  FTP created unique dir: " + dated);
        unique_local_ = WithSlash(dated);
        local = *unique_local_;
      } else {
        Debug("Debug:  FTP unable to create unique dir: " + base);
        local = base;
      }
    }
    if (HasPattern(spec)) {
      int count = GetFtpFiles(handler_, *ftp_, spec, local, target_case_, job_);
      bool success = count >= 0;
      Debug("Debug:  FTP (main) file rcv: " + spec +
            (success ? " successful, " + std::to_string(count) + " files rcvd" : " failed"));
      result_ = success;
      file_done_ = success;
      return;
    }
    std::string local_path = local + InCase(spec, target_case_);
    bool received = ftp_->GetFile(spec, local_path);
    Entry(kOpFtpReceive, remote + spec, received, local_path);
    if (received) {
      Debug("Debug:  FTP successful download of file: " + spec + " from: " + remote +
            " to: " + local);
      file_done_ = true;
      return;
    }
    JobLine("Job . File: " + spec + " not downloaded");
    Debug("Debug:  FTP unable to download: " + spec + " from: " + remote + " to: " + local);
    result_ = false;
  }

  PassSettings UploadSettings(const std::string& spec) {
    return PassSettings{.job_name = job_,
                        .pattern = spec,
                        .target_case = target_case_,
                        .new_days = new_days_,
                        .old_days = old_days_,
                        .no_match_success = sub_folders_,
                        .ftp = ftp_,
                        .transfer_type = transfer_type_};
  }

  void Upload(int n, const std::string& spec, const std::string& target,
              const std::string& remote) {
    if (unique_ && n == 0) {
      std::string base = WithSlash(WithSlash(target.empty() ? "/" : target) +
                                   Apostrophes(ReadValue(store_, job_, values::kFTPTarget, 0)));
      for (int i = 0; i < 100; ++i) {
        std::string candidate = base + DatePrefixedText(std::to_string(i), &handler_.clock);
        if (ftp_->MakeFolderAndEnter(candidate)) {
          Entry(kOpFtpCreateDir, spec, true, candidate);
          Debug("Debug:  FTP created unique dir: " + candidate);
          break;
        }
      }
    }
    if (sub_folders_) {
      PassSettings settings = UploadSettings(spec);
      bool sent = ProcessMatchingFiles(handler_, PassOperation::kFtpUpload, settings);
      bool walked =
          ProcessFtpSubfolders(handler_, FolderPart(spec), settings, ftp_->working_folder());
      result_ = file_done_ = sent && walked;
      return;
    }
    if (HasPattern(spec)) {
      result_ = file_done_ =
          ProcessMatchingFiles(handler_, PassOperation::kFtpUpload, UploadSettings(spec));
      return;
    }
    if (transfer_type_ == 0 || transfer_type_ == 1) ftp_->SetTransferType(transfer_type_ == 1);
    bool sent = ftp_->PutFile(spec, InCase(NamePart(spec), target_case_));
    Entry(kOpFtpSend, spec, sent, remote + spec);
    if (sent) {
      Debug("Debug:  FTP successful upload of file: " + spec + " to: " + remote);
      file_done_ = true;
      return;
    }
    JobLine("Job . File: " + spec + " not uploaded");
    Debug("Debug:  FTP unable to upload: " + spec + " to: " + remote);
    result_ = file_done_ = false;
  }

  void Delete(const std::string& spec) {
    int count = DeleteFtpFiles(handler_, *ftp_, spec, unix_host_, job_);
    if (count >= 1) {
      Entry(kOpFtpDelete, spec, true, " ");
      Debug("Debug:  FTP (main) successful delete of file: " + spec);
      return;
    }
    JobLine("Job . File: " + spec + " not deleted");
    Entry(kOpFtpDelete, spec, false, " ");
    Debug("Debug:  FTP (main) unable to delete: " + spec);
    result_ = false;
  }

  void DeleteSource(const std::string& spec) {
    if (!delete_source_ || !file_done_) return;
    if (mode_ == kDownload) {
      int count = DeleteFtpFiles(handler_, *ftp_, spec, unix_host_, job_);
      if (count >= 1) {
        JobLine("Job . Source file: " + spec + " deleted");
        Debug("Debug:  Download to last target. Source file: " + spec +
              " deleted, cnt=" + std::to_string(count));
      } else {
        JobLine("Job . Source file: " + spec + " deletion failure");
        Debug("Debug:  Download to last target. Source file: " + spec + " deleted failed.");
      }
      return;
    }
    if (mode_ != kUpload) return;
    if (sub_folders_ || !HasPattern(spec)) {
      bool deleted = ShellDeleteFiles(spec, handler_.use_recycle_bin, handler_.trash);
      JobLine("Job . Source file: " + spec + (deleted ? " deleted" : " deletion failure"));
      Debug("Debug:  Download to last target. Source file: " + spec +
            (deleted ? " deleted." : " delete failed."));
      return;
    }
    bool deleted = ProcessMatchingFiles(
        handler_, PassOperation::kDelete,
        PassSettings{
            .job_name = job_, .pattern = spec, .new_days = new_days_, .old_days = old_days_});
    JobLine("Job . Source file: " + spec + (deleted ? " deleted" : " not deleted"));
  }

  HandlerContext& handler_;
  std::string job_;
  TBrellRegIniFile store_;
  FtpConnection* ftp_ = nullptr;
  bool result_ = true;
  bool file_done_ = false;
  int last_set_ = kNoTargetSet;
  std::optional<std::string> unique_local_;
  bool unix_host_ = true;
  int32_t transfer_type_ = 0;
  int32_t mode_ = 0;
  bool unique_ = false;
  bool create_target_ = false;
  int32_t target_case_ = 0;
  bool sub_folders_ = false;
  int32_t new_days_ = 0;
  int32_t old_days_ = 0;
  bool delete_source_ = false;
  std::string server_dir_;
};

}  // namespace

JobOutcome FtpJob(HandlerContext& handler, const JobRun& run) {
  return FtpRun(handler, run).Run() ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
