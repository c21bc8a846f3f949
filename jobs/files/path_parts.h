#ifndef VANTORIX_JOBS_FILES_PATH_PARTS_H_
#define VANTORIX_JOBS_FILES_PATH_PARTS_H_

#include <string>

namespace vx {

// Everything up to and including the last "/" ("" for a bare name), and the rest.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_PATH_PARTS_H_
