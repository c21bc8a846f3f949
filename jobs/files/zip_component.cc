/*
 * Adds files to a zip archive and extracts entries from one, with settings taken from public
 * members and results kept for the caller to read afterwards. Add and Extract both clear the
 * earlier results, open the archive and work through their items; trouble with a single item is
 * recorded and the loop goes on, while a failed open or a reached limit ends the call. Names pass
 * through SafeEntryPath in both directions, and extraction writes only through a ConfinedFolder.
 * The final answer is true only when nothing was recorded as a problem or refused.
 */
#include "jobs/files/zip_component.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "jobs/files/path_parts.h"
#include "jobs/files/wildcard_match.h"
#include "jobs/files/zip_entry_path.h"
#include "platform/confined_folder.h"
#include "platform/disk_space.h"
#include "platform/file_info.h"
#include "platform/staged_file.h"
#include "platform/zip_archive.h"

namespace vx {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// Longer than any path Linux resolves; a longer link target is not a link anyone made.
constexpr size_t kMaxLinkTarget = 4096;
// Data blocks of one entry between two progress calls (about 4 MB).
constexpr int kBlocksPerProgress = 16;

// Whether the file on disk is as new as the entry, as unzip decides it for freshening: a DOS
// time counts in steps of two seconds, so an odd second on disk is rounded up first.
bool DiskCopyIsCurrent(const FileInfo& disk, const ZipEntryInfo& entry) {
  // A file written at second 101 is stored with DOS time as 102; without the rounding, the
  // untouched file would look older than its entry and be extracted again at each freshening.
  int64_t seconds = disk.modified_ns / kNsPerSecond;
  if (entry.two_second_time && seconds % 2 != 0) ++seconds;
  return seconds >= entry.modified_ns / kNsPerSecond;
}

// Gives the extracted file the entry's permission bits (no set-id or sticky bits) and time, then
// puts it in place.
bool Finish(StagedFile& file, const ZipEntryInfo& entry, std::string* error) {
  // Mode and time are set before the commit, so the file appears in its place complete. An entry
  // without Unix mode leaves the permissions as they are.
  if ((entry.unix_mode && !file.file().SetMode(*entry.unix_mode & 0777)) ||
      !file.file().SetModified(entry.modified_ns)) {
    *error = entry.name + ": " + std::strerror(errno);
    return false;
  }
  return file.Commit(error);
}

}  // namespace

// Add and Extract start with this, so the results describe the last call only. Extract also needs
// limit_text_ empty, or its loop would not start.
void TBrellZip::Reset() {
  success_count_ = 0;
  error_text_.clear();
  refused_.clear();
  problems_.clear();
  limit_text_.clear();
}

void TBrellZip::Problem(std::string text) {
  if (!Unattended) std::fprintf(stderr, "zip: %s\n", text.c_str());
  // The text is moved away here, so printing has to come first.
  problems_.push_back(std::move(text));
}

void TBrellZip::Refuse(const std::string& name) {
  if (!Unattended)
    std::fprintf(stderr, "zip: refused, it would leave the folder: %s\n", name.c_str());
  // Refused names have a list apart from the problems, so that Extract can give their number
  // separately in its closing message.
  refused_.push_back(name);
}

// Returns false in every case, so that a caller can record the reason and leave in one statement.
bool TBrellZip::Fail(std::string text) {
  if (!Unattended) std::fprintf(stderr, "zip: %s\n", text.c_str());
  error_text_ = std::move(text);
  return false;
}

bool TBrellZip::Selected(const std::string& name) const {
  // An empty list selects everything; one matching spec is enough otherwise.
  if (FSpecArgs.empty()) return true;
  for (const std::string& spec : FSpecArgs) {
    if (MatchesWildcard(name, spec)) return true;
  }
  return false;
}

// With RootDir "/d" the path /d/sub/a.txt is stored as sub/a.txt. A path outside the root, or one
// that SafeEntryPath turns down, falls back to its bare name a.txt.
std::string TBrellZip::StoredName(const std::string& path) const {
  if (!AddOptions.AddDirNames) return NamePart(path);
  std::string root = RootDir;
  // Without the closing slash, root "/data" would also fit /database/x.txt.
  if (!root.empty() && root.back() != '/') root += '/';
  if (!path.starts_with(root)) return NamePart(path);
  // The same test that extraction applies keeps "..", "/" and "\" out of stored names.
  std::optional<EntryPath> relative = SafeEntryPath(std::string_view(path).substr(root.size()));
  if (!relative || relative->folder) return NamePart(path);
  std::string name;
  for (const std::string& part : relative->names) name += (name.empty() ? "" : "/") + part;
  return name;
}

bool TBrellZip::Add() {
  Reset();
  if (ZipFilename.empty()) return Fail("no archive is named");
  std::string error;
  std::optional<ZipWriter> writer = ZipWriter::Open(ZipFilename, &error);
  if (!writer) return Fail("cannot open the archive " + ZipFilename + ": " + error);
  // The archive never takes in its own old copy, as with Info-ZIP's zip.
  std::optional<FileInfo> archive = StatFile(ZipFilename);
  int added = 0;
  for (const std::string& path : FSpecArgs) {
    // A hidden file is left out by choice, so it is not recorded as a problem.
    if (!AddOptions.AddHiddenFiles && NamePart(path).starts_with('.')) continue;
    std::optional<FileInfo> info = StatFile(path);
    if (!info) {
      Problem(path + ": not found");
      continue;
    }
    if (info->kind != FileKind::kRegular) {
      Problem(path + ": not a regular file");
      continue;
    }
    // Comparing device and inode recognises the archive under any path, including a link to it.
    if (archive && archive->device == info->device && archive->inode == info->inode) continue;
    if (!writer->AddFile(path, StoredName(path), &error)) {
      Problem(path + ": " + error);
      continue;
    }
    ++added;
  }
  // A failure here outweighs all that went before: success_count_ is still 0, as it is set only
  // after a good close.
  if (!writer->Close(OnProgress, &error)) {
    return Fail("cannot write the archive " + ZipFilename + ": " + error);
  }
  success_count_ = added;
  // The archive is already written at this point, so the good files are in it although the call
  // returns false. With 2 bad paths out of 5 the text begins "2 of 5 files not added".
  if (!problems_.empty()) {
    return Fail(std::to_string(problems_.size()) + " of " + std::to_string(FSpecArgs.size()) +
                " files not added to " + ZipFilename);
  }
  return true;
}

std::string TBrellZip::LimitReached(const std::string& entry, bool free_space_bound) const {
  std::string limit = free_space_bound ? "the free space of " + ExtrBaseDir
                                       : std::to_string(ExtrOptions.ExtrMaxBytes) + " bytes";
  return "extracting " + ZipFilename + " would write more than " + limit +
         ": stopped, the partial file " + entry + " removed";
}

bool TBrellZip::Extract() {
  Reset();
  std::string error;
  std::optional<ZipReader> reader = ZipReader::Open(ZipFilename, &error);
  if (!reader) return Fail("cannot open the archive " + ZipFilename + ": " + error);
  std::optional<ConfinedFolder> folder = ConfinedFolder::Open(ExtrBaseDir, &error);
  if (!folder) return Fail("cannot open the extraction folder " + error);

  int64_t count = reader->EntryCount();
  // Checked before any entry is read; a count equal to the limit still passes.
  if (count > ExtrOptions.ExtrMaxEntries) {
    limit_text_ = ZipFilename + " holds " + std::to_string(count) + " entries, more than the " +
                  std::to_string(ExtrOptions.ExtrMaxEntries) + " allowed: nothing extracted";
    return Fail(limit_text_);
  }
  // What may still be written: the limit, and never more than the disk has free.
  uint64_t budget = ExtrOptions.ExtrMaxBytes;
  bool free_space_bound = false;
  // With a limit of 1000 bytes and 600 free, the budget is 600 and the later message speaks of
  // free space. If the free space is unknown, the limit alone holds.
  if (std::optional<uint64_t> free = FreeDiskBytes(ExtrBaseDir); free && *free < budget) {
    budget = *free;
    free_space_bound = true;
  }
  // The write callback below sets limit_text_ when the budget runs out, which ends the loop after
  // that entry.
  for (int64_t index = 0; index < count && limit_text_.empty(); ++index) {
    if (OnProgress) OnProgress();
    ZipEntryInfo entry;
    if (!reader->Entry(index, &entry, &error)) {
      Problem("entry " + std::to_string(index) + ": " + error);
      continue;
    }
    if (!Selected(entry.name)) continue;
    std::optional<EntryPath> path = SafeEntryPath(entry.name);
    if (!path) {
      Refuse(entry.name);
      continue;
    }
    if (path->folder) {
      // Freshening creates nothing; without folder names there is nothing to create.
      if (!ExtrOptions.ExtrDirNames || ExtrOptions.ExtrFreshen) continue;
      if (folder->MakeFolders(path->names, &error)) {
        ++success_count_;
      } else {
        Problem(entry.name + ": " + error);
      }
      continue;
    }
    // Without folder names only the last part counts, so a/x.txt and b/x.txt share the place
    // x.txt; the second is then written only if overwriting or freshening allows it.
    std::vector<std::string> place =
        ExtrOptions.ExtrDirNames ? path->names : std::vector<std::string>{path->names.back()};

    std::string link_target;
    if (entry.symlink) {
      // A link's target is stored as the entry's data. The length is checked after each block, so
      // reading stops soon after the limit is passed.
      bool read = reader->ReadEntry(
          index,
          [&](const char* data, size_t size) {
            link_target.append(data, size);
            if (link_target.size() <= kMaxLinkTarget) return true;
            error = "the link's target is too long";
            return false;
          },
          &error);
      if (!read) {
        Problem(entry.name + ": " + error);
        continue;
      }
      // Judged from where the link will really lie: without folder names it moves up to the top,
      // where a "../" in its target leads elsewhere.
      if (!LinkStaysInside(place, link_target)) {
        Refuse(entry.name);
        continue;
      }
    }

    std::optional<FileInfo> existing = folder->Find(place);
    // Freshening replaces only an existing, older copy and ignores ExtrOverWrite; otherwise a
    // missing file is wanted, and an existing one only with ExtrOverWrite. Unwanted entries are
    // passed over silently.
    bool wanted = ExtrOptions.ExtrFreshen ? existing && existing->kind != FileKind::kDirectory &&
                                                !DiskCopyIsCurrent(*existing, entry)
                                          : !existing || ExtrOptions.ExtrOverWrite;
    if (!wanted) continue;

    // Stays false when CreateFile gives no file, so that its error reaches Problem below.
    bool written = false;
    if (entry.symlink) {
      written = folder->MakeLink(place, link_target, &error);
    } else if (std::optional<StagedFile> file = folder->CreateFile(place, &error)) {
      int blocks = 0;
      written = reader->ReadEntry(
                    index,
                    [&](const char* data, size_t size) {
                      if (++blocks % kBlocksPerProgress == 0 && OnProgress) OnProgress();
                      // Tested before the subtraction, since the unsigned budget would wrap round
                      // to a huge value. With 100 bytes left and blocks of 60, the first leaves 40
                      // and the second stops the extraction unwritten.
                      if (size > budget) {
                        limit_text_ = LimitReached(entry.name, free_space_bound);
                        error = limit_text_;
                        return false;
                      }
                      // The budget is shared by all entries and not given back when an entry fails
                      // later on.
                      budget -= size;
                      return file->Write(data, size, &error);
                    },
                    &error) &&
                Finish(*file, entry, &error);
    }
    if (written) {
      ++success_count_;
    } else {
      Problem(entry.name + ": " + error);
    }
  }
  // Comes before the general count, so the caller reads the limit as the reason although the
  // stopped entry is among the problems too.
  if (!limit_text_.empty()) return Fail(limit_text_);
  if (!refused_.empty() || !problems_.empty()) {
    return Fail(std::to_string(refused_.size() + problems_.size()) + " entries of " + ZipFilename +
                " not extracted, " + std::to_string(refused_.size()) + " of them refused");
  }
  return true;
}

}  // namespace vx
