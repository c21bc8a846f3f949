/*
 * Builds file names from a template and claims the first free one by creating it.
 * ReserveUniqueName counts attempts upwards and asks UniqueNameCandidate for each name, which
 * depends only on its arguments. The exclusive create is both the test and the claim, so two
 * processes cannot end up with the same name.
 */
#include "installer/scratch_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {
namespace {

constexpr int kMaxAttempts = 10000;
constexpr size_t kDosBaseLength = 8;
constexpr size_t kDosExtensionLength = 4;  // including the dot

char DosSafe(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  // strchr also finds the terminating NUL of its set, so '\0' has to be excluded first.
  if (c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr) return c;
  return '_';
}

std::string DosSafe(std::string_view text) {
  std::string out;
  for (char c : text) out += DosSafe(c);
  return out;
}

}  // namespace

std::string UniqueNameCandidate(std::string_view template_name, bool short_name, int attempt) {
  const size_t separator = template_name.find_last_of("/\\");
  const size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  size_t dot = template_name.rfind('.');
  // A dot before the last separator belongs to a directory: in "dir.d/name" the dot is at 3 and
  // the name starts at 6, so there is no extension.
  if (dot == std::string_view::npos || dot < name_start) dot = template_name.size();
  std::string base(template_name.substr(name_start, dot - name_start));
  std::string extension(template_name.substr(dot));
  std::string suffix;
  if (short_name) {
    base = DosSafe(base.substr(0, kDosBaseLength));
    if (!extension.empty()) {
      extension = "." + DosSafe(std::string_view(extension).substr(1, kDosExtensionLength - 1));
    }
    if (attempt > 0) {
      suffix = "~" + std::to_string(attempt);
      // Shortens the base only when needed: "~10" leaves room for 5 characters. Attempts stop at
      // 9999, whose 5-character suffix still leaves 3, so the subtraction cannot wrap.
      base.resize(std::min(base.size(), kDosBaseLength - suffix.size()));
    }
  } else if (attempt > 0) {
    suffix = "(" + std::to_string(attempt) + ")";
  }
  return base + suffix + extension;
}

Status ReserveUniqueName(const std::string& directory, std::string_view template_name,
                         bool short_name, std::string* path) {
  std::string prefix = directory;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string candidate = prefix + UniqueNameCandidate(template_name, short_name, attempt);
    // `>=` leaves one byte for the terminating NUL, so the longest accepted path has 259
    // characters.
    if (candidate.size() >= kPathBufferSize) return Status::Error(ENAMETOOLONG);
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      *path = std::move(candidate);
      return Status::Ok();
    }
    if (errno != EEXIST) return Status::Error(errno);
  }
  return Status::Error(EEXIST);
}

}  // namespace vx
