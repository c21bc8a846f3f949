#ifndef VANTORIX_JOBS_FILES_COPIED_SOURCES_H_
#define VANTORIX_JOBS_FILES_COPIED_SOURCES_H_

#include <set>
#include <string>

#include "platform/trash.h"

namespace vx {

// The source deletion of a copy job, limited to what the copy took: of the entries that
// `source` names (a path, or a pattern in its last component), every file whose path is in
// `copied`, and every folder whose whole contents were copied, deleted as one entry so that the
// Trash keeps it whole. A folder that holds anything the copy passed over (hidden files and
// folders, files the age filters skipped, links to folders, anything that arrived after its
// pass) keeps that; only its copied files are deleted, one by one.
//
// True when at least one entry was deleted and every deletion tried succeeded.
bool DeleteCopiedSources(const std::string& source, const std::set<std::string>& copied,
                         bool to_recycle_bin, const Trash& trash);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_COPIED_SOURCES_H_
