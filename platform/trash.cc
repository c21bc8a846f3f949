/*
 * Moves items into a trash folder by renaming them, each with an info file that tells where it
 * came from and when. A rename cannot cross file systems, so MoveToTrash compares device numbers:
 * it takes the home trash when that is on the device of the item's folder, else the one
 * TopDirTrash prepares under the folder the finder names. The info file is created before the
 * rename and removed again when the rename fails. Empty works on the home trash only.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/directory.h"
#include "platform/iso_time.h"
#include "platform/path_names.h"
#include "platform/rename_file.h"

namespace vx {
namespace {

std::string Describe(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

// The root already ends in a slash: "/" and "x" give "/x", not "//x".
std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A folder of our own that nobody can swap for a link to elsewhere.
bool IsOwnRealDirectory(const std::string& path) {
  struct stat status {};
  // lstat looks at the link itself, so a link to a folder fails S_ISDIR.
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid();
}

// The trash folders are for this account alone.
constexpr mode_t kTrashMode = 0700;

bool MakeTrashFolders(const std::string& trash, std::string* error) {
  return MakeDirectories(trash + "/files", kTrashMode, error) &&
         MakeDirectories(trash + "/info", kTrashMode, error);
}

// Follows links, so a trash folder reached through a link counts for the file system it really
// lies on.
std::optional<uint64_t> DeviceOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<uint64_t>(status.st_dev);
}

// Path= holds a URL-style escaped path: every byte but the unreserved ones and "/".
std::string EscapePath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  // The bytes must be unsigned to index kHex: 0xC3 gives 12 and 3, hence "%C3".
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    }
  }
  return escaped;
}

std::string TrashInfoText(const std::string& original, const LocalDateTime& t) {
  return "[Trash Info]\nPath=" + EscapePath(original) + "\nDeletionDate=" + IsoTimeText(t) + "\n";
}

bool WriteNewFile(int fd, const std::string& text) {
  size_t done = 0;
  // One write may take only part of the text, so the loop goes on from `done`. A signal before the
  // first byte is retried; a result of 0 counts as failure, so the loop cannot spin.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Trash::Trash(std::string home_trash, Clock* clock, TopDirFinder top_dir_of)
    : home_trash_(std::move(home_trash)),
      clock_(clock),
      top_dir_of_(top_dir_of ? std::move(top_dir_of) : TopDirFinder(MountTopDir)) {}

bool Trash::MoveToTrash(const std::string& path, std::string* error) const {
  // Trailing slashes go first: with one, lstat would follow a symbolic link, and the name after
  // the last slash would be empty. "/a/b//" becomes "/a/b", while "/" stays, gets an empty name
  // and is refused below.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string::size_type slash = trimmed.find_last_of('/');
  std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    *error = path + ": cannot be moved to the trash";
    return false;
  }
  struct stat item {};
  if (::lstat(trimmed.c_str(), &item) != 0) {
    *error = Describe(path, errno);
    return false;
  }
  // Only the parent is resolved. Resolving the whole path would replace a symbolic link by its
  // target, and the target would be trashed.
  std::optional<std::string> folder = RealPath(ParentOf(trimmed));
  std::optional<uint64_t> device = folder ? DeviceOf(*folder) : std::nullopt;
  if (!device) {
    *error = Describe(ParentOf(trimmed), errno);
    return false;
  }
  std::string original = JoinPath(*folder, name);

  // The home trash keeps absolute paths; a top directory's trash keeps them relative to the
  // top directory, so that the medium can be mounted elsewhere.
  std::string trash;
  std::string recorded_path;
  std::string home_error;
  // A failure here is not reported: home_error is dropped and the top directory's trash is tried.
  // `device` holds a value by now, so a DeviceOf that fails never compares equal.
  if (MakeDirectories(home_trash_, kTrashMode, &home_error) &&
      MakeTrashFolders(home_trash_, &home_error) && DeviceOf(home_trash_ + "/files") == device) {
    trash = home_trash_;
    recorded_path = original;
  } else {
    std::string top_dir = top_dir_of_(*folder);
    std::optional<std::string> top_trash = TopDirTrash(top_dir, error);
    if (!top_trash) return false;
    if (!MakeTrashFolders(*top_trash, error)) return false;
    // The finder may name a folder on another file system, where the rename could not work.
    if (DeviceOf(*top_trash + "/files") != device) {
      *error = path + ": no trash on the same file system";
      return false;
    }
    trash = *top_trash;
    // For the root, top_dir + "/" would be "//" and match nothing, so just the leading slash is
    // cut. Under "/mnt/disk", "/mnt/disk/data/old" is recorded as "data/old"; a path outside
    // top_dir stays absolute.
    if (top_dir == "/") {
      recorded_path = original.substr(1);
    } else if (original.starts_with(top_dir + "/")) {
      recorded_path = original.substr(top_dir.size() + 1);
    } else {
      recorded_path = original;
    }
  }

  // The text does not contain the name used in the trash, so one text serves every attempt.
  std::string info_text = TrashInfoText(recorded_path, clock_->Now());
  // Tries "x", then "x.2", "x.3" and so on. A name is free only when neither files/ nor info/ has
  // it.
  for (int attempt = 1; attempt <= 10000; ++attempt) {
    std::string trash_name = attempt == 1 ? name : name + "." + std::to_string(attempt);
    std::string target = trash + "/files/" + trash_name;
    std::string info = trash + "/info/" + trash_name + ".trashinfo";
    struct stat existing {};
    // lstat also finds a dangling link, which stat would report as missing.
    if (::lstat(target.c_str(), &existing) == 0) continue;
    // Creating the info file exclusively reserves the name against other programs trashing
    // an item of the same name at the same moment.
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *error = Describe(info, errno);
      return false;
    }
    bool written = WriteNewFile(fd, info_text);
    // close comes first in the expression so that it runs even after a failed write; it can itself
    // report a write error that was held back.
    written = ::close(fd) == 0 && written;
    if (!written) {
      *error = info + ": cannot be written";
      ::unlink(info.c_str());
      return false;
    }
    std::string rename_error;
    // Something may have taken the target name since the lstat above, so the rename must refuse to
    // replace it; the next name is then tried. On any failure the info file goes, or it would
    // describe an item that is not in the trash.
    RenameStatus renamed = RenameNoReplace(original, target, &rename_error);
    if (renamed == RenameStatus::kRenamed) return true;
    ::unlink(info.c_str());
    if (renamed == RenameStatus::kTargetExists) continue;
    *error = renamed == RenameStatus::kOtherFileSystem ? path + ": no trash on the same file system"
                                                       : rename_error;
    return false;
  }
  *error = path + ": no free name in the trash";
  return false;
}

// Relative values in the environment are ignored, as they would depend on the working directory.
// Without a usable HOME the folder comes from the user database.
std::string DefaultHomeTrash() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/Trash";
  const char* home = std::getenv("HOME");
  std::string user_home = home != nullptr && home[0] == '/' ? home : "";
  if (user_home.empty()) {
    passwd* entry = ::getpwuid(::geteuid());
    if (entry != nullptr && entry->pw_dir != nullptr) user_home = entry->pw_dir;
  }
  return user_home + "/.local/share/Trash";
}

// Climbs from the resolved folder until the parent is on another device. Links must be resolved
// first, since the parent of a link's path may lie on a different file system from the folder it
// leads to.
std::string MountTopDir(const std::string& folder) {
  std::string current = RealPath(folder).value_or(folder);
  std::optional<uint64_t> device = DeviceOf(current);
  while (current != "/") {
    std::string parent = ParentOf(current);
    if (DeviceOf(parent) != device) break;
    current = parent;
  }
  return current;
}

std::optional<std::string> TopDirTrash(const std::string& top_dir, std::string* error) {
  std::string uid = std::to_string(::geteuid());
  std::string shared = JoinPath(top_dir, ".Trash");
  struct stat status {};
  // In a sticky folder other users cannot rename or delete this account's entry, even though they
  // can write to the folder.
  if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
      (status.st_mode & S_ISVTX) != 0) {
    std::string own = shared + "/" + uid;
    // mkdir also reports EEXIST for a link, a file or someone else's folder, so the result is
    // checked before use. A refused one falls through to .Trash-$uid.
    if (::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) {
      if (IsOwnRealDirectory(own)) return own;
    }
  }
  std::string own = JoinPath(top_dir, ".Trash-" + uid);
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = Describe(own, errno);
    return std::nullopt;
  }
  if (!IsOwnRealDirectory(own)) {
    *error = own + ": not a trash folder of this account";
    return std::nullopt;
  }
  return own;
}

int Trash::Empty() const {
  int status = 0;
  // An item that cannot be removed sets the status but does not stop the rest. When ListDirectory
  // gives no list, the folder counts as empty.
  for (const char* part : {"files", "info"}) {
    std::string folder = JoinPath(home_trash_, part);
    for (const std::string& name : ListDirectory(folder).value_or(std::vector<std::string>{})) {
      std::string error;
      if (!RemoveTree(JoinPath(folder, name), &error)) status = -1;
    }
  }
  return status;
}

}  // namespace vx
