/*
 * Splits a path at its last "/": "/a/b.txt" gives "/a/" and "b.txt", which joined give the path
 * again.
 */
#include "jobs/files/path_parts.h"

namespace vx {

std::string FolderPart(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vx
