#ifndef VANTORIX_JOBS_FILES_SHELL_DELETE_H_
#define VANTORIX_JOBS_FILES_SHELL_DELETE_H_

#include <string>

#include "platform/trash.h"

namespace vx {

// Deletes what `path` names, the way file jobs delete: a file, a symbolic link (never its
// target) or a whole folder tree; when the last path component holds "*" or "?", every entry of
// that folder that matches it (MatchesWildcard), folders included with everything in them.
// Wildcards elsewhere in the path are taken literally. A trailing "/" is ignored.
//
// With `to_recycle_bin` every entry is moved to `trash` instead; an entry that cannot be
// trashed stays where it is and is never destroyed instead.
//
// True when at least one entry matched and every matching entry was deleted. False when nothing
// matched, when any entry could not be deleted (the others are still deleted), and for "/", ".",
// ".." and an empty path, which are never deleted.
bool ShellDeleteFiles(const std::string& path, bool to_recycle_bin, const Trash& trash);

// Deletes (or trashes) the one entry `path` names, taking "*" and "?" in it literally: how the
// file jobs delete a file they found in a listing, whose name may hold such characters.
bool ShellDeleteFile(const std::string& path, bool to_recycle_bin, const Trash& trash);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_SHELL_DELETE_H_
