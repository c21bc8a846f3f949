/*
 * Deletes the sources of a finished copy, taking only what the set of copied paths vouches for.
 * Entries of the source's folder that match its last component are handed to a
 * CopiedSourceDeletion, which deletes a file or a wholly copied folder in one go and otherwise
 * descends to pick out the copied files. Paths are compared as text, so they must be spelled here
 * as they were when they entered the set.
 */
#include "jobs/files/copied_sources.h"

#include <optional>
#include <vector>

#include "jobs/files/path_parts.h"
#include "jobs/files/shell_delete.h"
#include "jobs/files/wildcard_match.h"
#include "platform/directory.h"

namespace vx {
namespace {

// The copy walks real folders that are not hidden, and nothing else.
bool WalkedFolder(const DirectoryEntry& entry) {
  // A link to a folder is treated like a file: it is never entered, and goes only if its own path
  // was copied.
  return entry.info.kind == FileKind::kDirectory && !entry.link && !entry.name.starts_with('.');
}

// Whether every entry below `folder` (ending in "/") was copied.
bool WhollyCopied(const std::string& folder, const std::set<std::string>& copied) {
  std::optional<std::vector<DirectoryEntry>> entries = ListDirectoryEntries(folder);
  // A folder that cannot be listed counts as not wholly copied, so it is not deleted unseen. An
  // empty folder passes the loop below and counts as copied.
  if (!entries) return false;
  for (const DirectoryEntry& entry : *entries) {
    std::string path = folder + entry.name;
    bool taken = WalkedFolder(entry) ? WhollyCopied(path + "/", copied) : copied.contains(path);
    if (!taken) return false;
  }
  return true;
}

class CopiedSourceDeletion {
 public:
  CopiedSourceDeletion(const std::set<std::string>& copied, bool to_recycle_bin, const Trash& trash)
      : copied_(copied), to_recycle_bin_(to_recycle_bin), trash_(trash) {}

  // One entry of the folder `folder` (ending in "/").
  void Entry(const std::string& folder, const DirectoryEntry& entry) {
    std::string path = folder + entry.name;
    if (WalkedFolder(entry) && !WhollyCopied(path + "/", copied_)) {
      std::optional<std::vector<DirectoryEntry>> inner = ListDirectoryEntries(path);
      if (!inner) return;
      for (const DirectoryEntry& child : *inner) Entry(path + "/", child);
      // The folder itself stays, as something in it was not copied.
      return;
    }
    if (!WalkedFolder(entry) && !copied_.contains(path)) return;
    bool deleted = ShellDeleteFile(path, to_recycle_bin_, trash_);
    any_ = any_ || deleted;
    failed_ = failed_ || !deleted;
  }

  // False when nothing was deleted at all, even though no deletion failed.
  bool Succeeded() const { return any_ && !failed_; }

 private:
  // Held by reference, like the Trash, so both must outlive this object.
  const std::set<std::string>& copied_;
  bool to_recycle_bin_;
  const Trash& trash_;
  bool any_ = false;
  bool failed_ = false;
};

}  // namespace

bool DeleteCopiedSources(const std::string& source, const std::set<std::string>& copied,
                         bool to_recycle_bin, const Trash& trash) {
  std::string folder = FolderPart(source);
  std::string pattern = NamePart(source);
  // A source without a folder part is looked up in the current folder, but its paths keep no "./"
  // in front.
  std::optional<std::vector<DirectoryEntry>> entries =
      ListDirectoryEntries(folder.empty() ? "." : folder);
  if (!entries) return false;
  CopiedSourceDeletion deletion(copied, to_recycle_bin, trash);
  for (const DirectoryEntry& entry : *entries) {
    // The equality test accepts a name that spells the pattern literally, whatever the wildcard
    // match makes of it.
    if (entry.name == pattern || MatchesWildcard(entry.name, pattern)) {
      deletion.Entry(folder, entry);
    }
  }
  return deletion.Succeeded();
}

}  // namespace vx
