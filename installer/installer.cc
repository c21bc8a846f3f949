/*
 * Asks the user, unpacks the payload into a fresh folder below a temporary base, runs the setup
 * program there, waits for it and removes the files again. Installer::Run calls the free functions
 * in that order, and `temp_base_` and `extraction_directory_` carry the paths from
 * PrepareDirectory to the later steps. Failures travel as Status values; the first one skips the
 * remaining steps, but clean-up still runs once the folder has been made.
 */
#include "installer/installer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "installer/file_times.h"
#include "installer/message_text.h"
#include "installer/payload.h"
#include "installer/scratch_name.h"
#include "installer/szdd_expander.h"

extern char** environ;

namespace vx {
namespace {

constexpr int kMaxExtractionDirectories = 1000;
constexpr char kScratchTemplate[] = "mws.tmp";
constexpr char kSetupProgram[] = "SETUP.EXE";

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The base must name a directory, existing or made now, short enough for the
// paths built below it.
bool UsableBase(const std::string& path) {
  // The length is tested first, so an overlong path is refused before mkdir could create it.
  if (path.empty() || path.size() >= kMaxBaseLength) return false;
  return IsDirectory(path) || mkdir(path.c_str(), 0700) == 0;
}

Status WriteWholeFile(const std::string& path, std::span<const uint8_t> data, mode_t mode) {
  // O_TRUNC lets one scratch file serve entry after entry without the tail of a longer one;
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return Status::Error(errno);
  size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than asked, so each round resumes at `done`.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      close(fd);
      return Status::Error(code);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) return Status::Error(errno);
  return Status::Ok();
}

// A file whose times cannot be set keeps the time of its writing.
void SetFileTimes(const std::string& path, int64_t utc) {
  const struct timespec times[2] = {{static_cast<time_t>(utc), 0}, {static_cast<time_t>(utc), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

Status ExtractEntries(std::optional<std::span<const uint8_t>> payload, const std::string& directory,
                      const std::string& scratch, int64_t bias_seconds) {
  if (!payload) return Status::Error(ENODATA);
  std::vector<PayloadEntry> entries;
  // The whole payload is parsed before the first file is written, so a malformed one puts nothing
  // into the directory.
  if (ParsePayload(*payload, &entries) != PayloadError::kNone) return Status::Error(EBADMSG);
  for (const PayloadEntry& entry : entries) {
    const std::string target = directory + "/" + entry.name;
    const mode_t mode = entry.name == kSetupProgram ? 0755 : 0644;
    Status status;
    if (entry.compressed) {
      status = WriteWholeFile(scratch, entry.data, 0600);
      if (status.ok()) status = ExpandSzddFile(scratch, target, mode);
    } else {
      status = WriteWholeFile(target, entry.data, mode);
    }
    if (!status.ok()) return status;
    // Done last, since writing the file would change its time again. With a bias of 18000, a
    // packed 1704092400 becomes 1704110400 UTC.
    if (entry.time > 0) SetFileTimes(target, PackedTimeToUtc(entry.time, bias_seconds));
  }
  return Status::Ok();
}

}  // namespace

std::string SystemTemporaryDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  return "/tmp";
}

bool ChooseTemporaryBase(const std::optional<std::string>& system_temp, const std::string& fallback,
                         std::string* base) {
  if (system_temp && UsableBase(*system_temp)) {
    *base = *system_temp;
  } else if (UsableBase(fallback)) {
    *base = fallback;
  } else {
    return false;
  }
  // Names are joined straight onto the base: "/tmp" becomes "/tmp/", which then gives
  // "/tmp/_INST0".
  if (base->back() != '/') *base += '/';
  return true;
}

// Takes the lowest free number: with _INST0 and _INST1 present it makes _INST2. A plain file under
// the candidate name is not skipped but ends the search with EEXIST. `directory` is set on success
// only, and Run relies on that.
Status MakeExtractionDirectory(const std::string& base, std::string* directory) {
  for (int n = 0; n < kMaxExtractionDirectories; ++n) {
    std::string candidate = base + "_INST" + std::to_string(n);
    if (IsDirectory(candidate)) continue;
    if (mkdir(candidate.c_str(), 0700) == 0) {
      *directory = std::move(candidate);
      return Status::Ok();
    }
    // Another installer started at the same moment may have just taken it.
    if (errno == EEXIST && IsDirectory(candidate)) continue;
    return Status::Error(errno);
  }
  return Status::Error(EEXIST);
}

Status ExtractPayload(std::optional<std::span<const uint8_t>> payload, const std::string& directory,
                      const std::string& temp_base, int64_t bias_seconds) {
  std::string scratch;
  if (Status status = ReserveUniqueName(temp_base, kScratchTemplate, true, &scratch);
      !status.ok()) {
    return status;
  }
  // ExtractEntries can return from the middle of its loop, so the scratch file is removed here,
  // for success and failure alike.
  const Status status = ExtractEntries(payload, directory, scratch, bias_seconds);
  unlink(scratch.c_str());
  return status;
}

// Ok means that the program was started and waited for; its exit status is not examined. SIGINT
// and SIGQUIT are ignored meanwhile, so that a Ctrl+C at the terminal does not end the installer
// before its clean-up.
Status RunAndWait(const std::string& program) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_interrupt, old_quit;
  sigaction(SIGINT, &ignore, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);

  // The program gets back the dispositions we changed for the wait.
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so the child needs them reset, except those that
  // were already ignored before this call.
  if (old_interrupt.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::string argument0 = program;
  char* argv[] = {argument0.data(), nullptr};
  pid_t pid;
  const int result = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (result == 0) {
    int wait_status;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  // posix_spawn returns the error number itself, so errno is not consulted.
  return result == 0 ? Status::Ok() : Status::Error(result);
}

void RemoveExtractedFiles(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  // Once fdopendir succeeds the stream owns `fd` and closedir closes it, so closedir must come
  // after the unlinkat loop.
  if (listing == nullptr) {
    close(fd);
    return;
  }
  // Names are gathered before anything is deleted, so the folder does not change while readdir
  // walks it.
  std::vector<std::string> files;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
      files.emplace_back(name);
    }
  }
  for (const std::string& name : files) unlinkat(fd, name.c_str(), 0);
  closedir(listing);
  // Subfolders are not removed; with one present rmdir fails and the folder stays.
  rmdir(directory.c_str());
}

Installer::Installer(const ResourceView& resources, Ui* ui, InstallerOptions options)
    : resources_(resources), ui_(ui), options_(std::move(options)) {}

void Installer::Run() {
  if (!ui_->AskYesNo(Text(1), Text(2))) return;
  bool ok = PrepareDirectory();
  if (ok) {
    const Status status = ExtractPayload(resources_.payload, extraction_directory_, temp_base_,
                                         options_.bias_seconds);
    if (!status.ok()) {
      ShowError(status.code);
      ok = false;
    }
  }
  if (ok) {
    const Status status = RunAndWait(extraction_directory_ + "/" + kSetupProgram);
    if (!status.ok()) {
      ShowError(status.code);
      ok = false;
    }
  }
  // Empty when PrepareDirectory failed; otherwise files from a broken-off extraction are removed
  // too.
  if (!extraction_directory_.empty()) RemoveExtractedFiles(extraction_directory_);
  // Follows the more specific message that the failing step has already shown.
  if (!ok) ui_->Notify(Text(1), Text(3));
}

bool Installer::PrepareDirectory() {
  if (!ChooseTemporaryBase(options_.system_temp, options_.fallback_base, &temp_base_) ||
      !MakeExtractionDirectory(temp_base_, &extraction_directory_).ok()) {
    ui_->Notify(Text(1), Text(4));
    return false;
  }
  return true;
}

void Installer::ShowError(int code) { ui_->Notify(Text(1), SystemErrorText(code)); }

std::string Installer::Text(int id) const { return FormatText(resources_.Text(id)); }

}  // namespace vx
