#include "platform/ini_section_names.h"

#include <optional>
#include <utility>

#include "platform/file_handle.h"

namespace vx {
namespace {

void TakeLine(std::string line, std::vector<std::string>* names) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kIniLineLimit) line.resize(kIniLineLimit);
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    names->push_back(line.substr(1, line.size() - 2));
  }
}

}  // namespace

bool ReadIniSectionNames(const std::string& path, std::vector<std::string>* names) {
  std::optional<FileHandle> file = FileHandle::OpenForReading(path);
  if (!file) return false;
  std::string line;
  char buffer[8192];
  while (true) {
    int64_t read = file->Read(buffer, sizeof buffer);
    if (read < 0) break;
    for (int64_t i = 0; i < read; ++i) {
      if (buffer[i] == '\n') {
        TakeLine(std::move(line), names);
        line.clear();
      } else if (line.size() <= kIniLineLimit) {
        // One character beyond the limit is kept so that a CR right at the limit still ends
        // the line and is not mistaken for part of it.
        line += buffer[i];
      }
    }
    if (static_cast<size_t>(read) < sizeof buffer) break;
  }
  if (!line.empty()) TakeLine(std::move(line), names);
  return true;
}

}  // namespace vx
