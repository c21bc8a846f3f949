/*
 * Carries out one FTP job over a single connection, as a download, an upload or a deletion on the
 * server. The settings are read first and the texts bound for the server are checked; then the run
 * connects and takes each file entry through the targets in turn. Each transfer hands back an
 * outcome, which is folded into the run's result and into a flag that lets the entry's source be
 * deleted. The connection's current folder and the dated folder of a unique run carry over from
 * entry to entry, so the order of steps matters.
 */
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

// Start value of `last_set_`. It differs from index 0, so the first target of the first file entry
// sets its folder.
constexpr int kNoTargetSet = 999;

// The numbers are the stored values of iFTPGetOrSend, so they must stay as they are.
enum Mode { kDownload = 0, kUpload = 1, kDelete = 2 };

// "^" stands for an apostrophe in the job's file, target and folder values.
std::string Apostrophes(std::string text) {
  std::replace(text.begin(), text.end(), '^', '\'');
  return text;
}

// "/a" gives "/a/", "/a/" stays as it is, and an empty text gives "/", the root.
std::string WithSlash(const std::string& folder) {
  return folder.ends_with('/') ? folder : folder + "/";
}

// The mode of the local folders a download creates, less the umask.
constexpr mode_t kFolderMode = 0777;

// Numbers other than 1 and 2 give a connection without TLS.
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

// Looks for a star in the name part alone. A question mark does not count here: "a?.txt" is
// handled as a single file, "a*.txt" as a set.
bool HasPattern(const std::string& spec) { return NamePart(spec).find('*') != std::string::npos; }

// What the job's values say, read once at the start of the run.
struct FtpJobSettings {
  FtpSettings connection;
  bool unix_host = true;
  int32_t transfer_type = 0;
  int32_t mode = 0;
  bool unique = false;
  bool create_target = false;
  int32_t target_case = 0;
  bool sub_folders = false;
  int32_t new_days = 0;
  int32_t old_days = 0;
  bool delete_source = false;
  std::string server_dir;
};

FtpJobSettings ReadFtpJobSettings(TBrellRegIniFile& store, const std::string& job) {
  FtpJobSettings settings;
  FtpSettings& connection = settings.connection;
  connection.host = ReadValue(store, job, values::kFTPServer);
  connection.user = ReadValue(store, job, values::kFTPUserId);
  // Unscrambling depends on the mode and the key of the store, so all three must come from the
  // same one.
  connection.password = UnscrambleStoredPassword(ReadValue(store, job, values::kFTPPassword),
                                                 store.ini_mode(), ReadScrambleKey(store));
  connection.port = ReadValue(store, job, values::kFTPPort);
  connection.passive = ReadValue(store, job, values::kFTPPassive);
  // The proxy is taken over only for the value 2. Otherwise the field keeps its default, even when
  // the job holds a proxy text.
  if (ReadValue(store, job, values::kFTPResolve) == 2) {
    connection.proxy = ReadValue(store, job, values::kFTPProxy);
  }
  connection.security = SecurityOf(ReadValue(store, job, values::kFTPSecurity));
  // The stored flag asks for the check to be left out, so it is negated here.
  connection.verify_certificate = !ReadValue(store, job, values::kFTPInsecureTLS);
  settings.unix_host = ReadValue(store, job, values::kFTPHostType) != 1;
  settings.transfer_type = ReadValue(store, job, values::kFTPXFerMode);
  settings.mode = ReadValue(store, job, values::kFTPGetOrSend);
  settings.unique = ReadValue(store, job, values::kFTPUniqueTarget);
  settings.create_target = ReadValue(store, job, values::kFTPCreateTarget);
  settings.target_case = ReadValue(store, job, values::kTargetCase);
  settings.sub_folders = ReadValue(store, job, values::kFTPDoSubDirs);
  settings.new_days = ReadValue(store, job, values::kDaysSelNum);
  settings.old_days = ReadValue(store, job, values::kOldDaysSelNum);
  settings.delete_source = ReadValue(store, job, values::kFTPDeleteSource);
  settings.server_dir = Apostrophes(ReadValue(store, job, values::kServerDir));
  return settings;
}

// What one transfer says of the run: a new value for the run's result and for
// whether the file entry is done (so that its source may go), each absent when
// the transfer leaves it as it was.
struct TransferOutcome {
  std::optional<bool> result;
  std::optional<bool> done;
};

class FtpRun {
 public:
  // Members are built in the order of their declaration, whatever the order in this list.
  // `settings_` is read through `store_` under the name `job_`, so both must stay declared above
  // it.
  FtpRun(HandlerContext& handler, const JobRun& run)
      : handler_(handler),
        job_(run.job_name),
        store_(handler.source, handler.job_group_key),
        settings_(ReadFtpJobSettings(store_, job_)) {}

  bool Run() {
    const FtpSettings& connection = settings_.connection;
    if (!AllSendable()) return false;
    FtpConnection ftp(connection, handler_.pump,
                      [this](const std::string& state) { Debug("Debug:  FTP: " + state, ""); });
    // `ftp` is local to this method, so `ftp_` may be used only while Run is active. The transfer
    // methods rely on it being set here.
    ftp_ = &ftp;
    ftp.SetTransferType(settings_.transfer_type == 1);
    if (!ftp.Connect()) {
      Debug("Debug:  FTP connection failed to: " + connection.host);
      return false;
    }
    Debug("Debug:  FTP connected to: " + connection.host);
    bool result = true;
    for (int n = 0; n < kMaxFileListEntries; ++n) {
      std::string spec = FileEntry(n);
      // The first empty entry ends the list, entry 0 included: a job without files connects,
      // transfers nothing and succeeds.
      if (spec.empty()) break;
      bool done = false;
      // A remote folder that cannot be set ends the whole run, not just this entry, and the
      // entry's source is kept. The loop is left by `break` so that Disconnect is still reached.
      if (!TargetLoop(n, spec, &result, &done)) {
        result = false;
        break;
      }
      // Must wait until the target loop is over, since each target needs the source.
      if (done) DeleteSource(spec);
    }
    ftp.Disconnect();
    return result;
  }

 private:
  std::string FileEntry(int n) { return Apostrophes(ReadValue(store_, job_, values::kFTPFile, n)); }

  // Every text of the job that can reach the server, checked before anything is sent.
  bool AllSendable() {
    const FtpSettings& connection = settings_.connection;
    std::vector<std::pair<std::string, std::string>> values = {
        {"sFTPServer", connection.host},
        {"sFTPUserId", connection.user},
        {"sFTPPassword", connection.password},
        {"sFTPProxy", connection.proxy},
        {"sServerDir", settings_.server_dir}};
    // The lists end by the rule TargetLoop applies to targets: an empty entry 0 is let through,
    // while a later empty entry or "<nil>" stops the reading. Both lists are checked whatever the
    // mode, so a bad target also stops a deletion.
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

  // Runs file entry `n` against every target, folding each transfer's outcome
  // into `result` and `done`. False when a remote folder could not be set: the
  // run ends.
  bool TargetLoop(int n, const std::string& spec, bool* result, bool* done) {
    const int32_t mode = settings_.mode;
    for (int m = 0; m < kMaxFileListEntries; ++m) {
      std::string target;
      if (settings_.unique) {
        // A unique run has one destination, the new dated folder, so the loop turns once, with
        // `target` left empty.
        if (m > 0) break;
      } else {
        target = Apostrophes(ReadValue(store_, job_, values::kFTPTarget, m));
        // An empty first target still gets its turn: a download then goes to "/", and an upload
        // sets no folder. Later empty entries end the list.
        if (target == "<nil>" || (target.empty() && m > 0)) break;
      }
      std::string folder = mode == kUpload ? target : settings_.server_dir;
      // Deleting on the server has nothing to do with targets, so one turn for each file entry is
      // enough.
      if (mode == kDelete && m == 1) break;
      // With one target the folder is set for the first file entry and kept for the rest. With
      // two, the index runs 0, 1, 0, 1, so the folder is set at each turn. In a unique upload this
      // keeps later entries in the dated folder that entry 0 entered.
      if (m != last_set_) {
        last_set_ = m;
        if (!folder.empty() && !SetFolder(folder)) return false;
      }
      TransferOutcome outcome;
      switch (mode) {
        case kDownload:
          outcome = Download(n, spec, target, folder);
          break;
        case kUpload:
          outcome = Upload(n, spec, target, folder);
          break;
        case kDelete:
          outcome = Delete(spec);
          break;
        default:
          break;
      }
      // An absent value keeps what earlier targets said: a single file that fails at target 0 and
      // succeeds at target 1 leaves the result false. Sets of files give both values each time, so
      // there the last target decides.
      if (outcome.result) *result = *outcome.result;
      if (outcome.done) *done = *outcome.done;
    }
    return true;
  }

  bool SetFolder(const std::string& folder) {
    // Entering is tried first, so a folder is made only when it cannot be entered, and then only
    // for an upload with `create_target` on. A download or deletion gives up instead.
    if (ftp_->ChangeFolder(folder)) {
      Debug("Debug:  FTP set directory: " + folder + " successful");
      return true;
    }
    if (settings_.mode == kUpload && settings_.create_target) {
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

  TransferOutcome Download(int n, const std::string& spec, const std::string& target,
                           const std::string& remote) {
    // Once entry 0 of a unique run has made the dated folder, later entries go straight into it
    // and the target text no longer matters.
    std::string local = unique_local_ ? *unique_local_ : (target.empty() ? "/" : WithSlash(target));
    if (!unique_local_ && settings_.create_target) MakeDirectories(local, kFolderMode, nullptr);
    if (settings_.unique && n == 0) {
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
      int count = GetFtpFiles(handler_, *ftp_, spec, local, settings_.target_case, job_);
      // A count of 0 is still a success: the pattern then matched folders only.
      bool success = count >= 0;
      Debug("Debug:  FTP (main) file rcv: " + spec +
            (success ? " successful, " + std::to_string(count) + " files rcvd" : " failed"));
      return {success, success};
    }
    std::string local_path = local + InCase(spec, settings_.target_case);
    bool received = ftp_->GetFile(spec, local_path);
    Entry(kOpFtpReceive, remote + spec, received, local_path);
    if (received) {
      Debug("Debug:  FTP successful download of file: " + spec + " from: " + remote +
            " to: " + local);
      return {std::nullopt, true};
    }
    JobLine("Job . File: " + spec + " not downloaded");
    Debug("Debug:  FTP unable to download: " + spec + " from: " + remote + " to: " + local);
    return {false, std::nullopt};
  }

  // With subfolders on, a top folder that matches nothing is no failure, since the files may all
  // lie deeper. The walk through the subfolders gets the same settings, so an empty level does not
  // fail there either.
  PassSettings UploadSettings(const std::string& spec) {
    return PassSettings{.job_name = job_,
                        .pattern = spec,
                        .target_case = settings_.target_case,
                        .new_days = settings_.new_days,
                        .old_days = settings_.old_days,
                        .no_match_success = settings_.sub_folders,
                        .ftp = ftp_,
                        .transfer_type = settings_.transfer_type};
  }

  TransferOutcome Upload(int n, const std::string& spec, const std::string& target,
                         const std::string& remote) {
    if (settings_.unique && n == 0) {
      std::string base = WithSlash(WithSlash(target.empty() ? "/" : target) +
                                   Apostrophes(ReadValue(store_, job_, values::kFTPTarget, 0)));
      // Tries the numbers 0 to 99 and stops at the first name that can be made. The same call
      // enters the folder, so this entry and the later ones are sent into it without another
      // change of folder.
      for (int i = 0; i < 100; ++i) {
        std::string candidate = base + DatePrefixedText(std::to_string(i), &handler_.clock);
        if (ftp_->MakeFolderAndEnter(candidate)) {
          Entry(kOpFtpCreateDir, spec, true, candidate);
          Debug("Debug:  FTP created unique dir: " + candidate);
          break;
        }
      }
    }
    if (settings_.sub_folders) {
      PassSettings settings = UploadSettings(spec);
      bool sent = ProcessMatchingFiles(handler_, PassOperation::kFtpUpload, settings);
      // The walk runs even when the pass over the top folder failed. Both must succeed for the
      // entry to be done, so a failure in either keeps the local source.
      bool walked =
          ProcessFtpSubfolders(handler_, FolderPart(spec), settings, ftp_->working_folder());
      return {sent && walked, sent && walked};
    }
    if (HasPattern(spec)) {
      bool sent = ProcessMatchingFiles(handler_, PassOperation::kFtpUpload, UploadSettings(spec));
      return {sent, sent};
    }
    const int32_t transfer_type = settings_.transfer_type;
    // Values other than 0 and 1 leave the connection's type as it was.
    if (transfer_type == 0 || transfer_type == 1) ftp_->SetTransferType(transfer_type == 1);
    // Only the name part goes to the server, into its current folder: "/srv/a.txt" is sent as
    // "a.txt", in the case the job asks for.
    bool sent = ftp_->PutFile(spec, InCase(NamePart(spec), settings_.target_case));
    Entry(kOpFtpSend, spec, sent, remote + spec);
    if (sent) {
      Debug("Debug:  FTP successful upload of file: " + spec + " to: " + remote);
      return {std::nullopt, true};
    }
    JobLine("Job . File: " + spec + " not uploaded");
    Debug("Debug:  FTP unable to upload: " + spec + " to: " + remote);
    return {false, false};
  }

  TransferOutcome Delete(const std::string& spec) {
    int count = DeleteFtpFiles(handler_, *ftp_, spec, settings_.unix_host, job_);
    // One deleted file is enough for the entry to succeed. The log entry below stands for the
    // pattern as a whole, while DeleteFtpFiles writes a debug line for each file.
    if (count >= 1) {
      Entry(kOpFtpDelete, spec, true, " ");
      Debug("Debug:  FTP (main) successful delete of file: " + spec);
      // Both values stay absent: an earlier failure keeps its effect on the result, and `done`
      // remains false, so DeleteSource is not called for an entry that was itself a deletion.
      return {};
    }
    JobLine("Job . File: " + spec + " not deleted");
    Entry(kOpFtpDelete, spec, false, " ");
    Debug("Debug:  FTP (main) unable to delete: " + spec);
    return {false, std::nullopt};
  }

  // The source of a file entry that is done, when bFTPDeleteSource asks for it.
  void DeleteSource(const std::string& spec) {
    // Whatever happens below is only logged. A source that cannot be deleted does not change the
    // result of the run.
    if (!settings_.delete_source) return;
    // The source of a download lies on the server, so it is deleted over the same connection,
    // which must still be open and in the folder the files came from.
    if (settings_.mode == kDownload) {
      int count = DeleteFtpFiles(handler_, *ftp_, spec, settings_.unix_host, job_);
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
    if (settings_.mode != kUpload) return;
    if (settings_.sub_folders || !HasPattern(spec)) {
      bool deleted = ShellDeleteFiles(spec, handler_.use_recycle_bin, handler_.trash);
      JobLine("Job . Source file: " + spec + (deleted ? " deleted" : " deletion failure"));
      Debug("Debug:  Download to last target. Source file: " + spec +
            (deleted ? " deleted." : " delete failed."));
      return;
    }
    // The pass gets the same age limits as the upload, so local files that the upload left out for
    // their age are not deleted either.
    bool deleted = ProcessMatchingFiles(handler_, PassOperation::kDelete,
                                        PassSettings{.job_name = job_,
                                                     .pattern = spec,
                                                     .new_days = settings_.new_days,
                                                     .old_days = settings_.old_days});
    JobLine("Job . Source file: " + spec + (deleted ? " deleted" : " not deleted"));
  }

  HandlerContext& handler_;
  std::string job_;
  TBrellRegIniFile store_;
  const FtpJobSettings settings_;
  FtpConnection* ftp_ = nullptr;
  // The remote folder set last: the index of its target entry.
  int last_set_ = kNoTargetSet;
  // The dated folder of a unique download, once made.
  std::optional<std::string> unique_local_;
};

}  // namespace

// Each call builds its own FtpRun, so the settings, the last folder set and the dated folder start
// anew. A failed outcome does not mean that nothing was transferred: files sent or received before
// the failure stay where they are.
JobOutcome RunFtpJob(HandlerContext& handler, const JobRun& run) {
  return FtpRun(handler, run).Run() ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
