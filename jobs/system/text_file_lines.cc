/*
 * Reads a file into one string in pieces of 64 KiB, and cuts such a string into lines for callers
 * that want a list.
 */
#include "jobs/system/text_file_lines.h"

#include "platform/file_handle.h"

namespace vx {

std::optional<std::string> ReadFileContents(const std::string& path) {
  std::optional<FileHandle> file = FileHandle::OpenForReading(path);
  if (!file) return std::nullopt;
  std::string data;
  char buffer[65536];
  for (;;) {
    int64_t n = file->Read(buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    data.append(buffer, static_cast<size_t>(n));
    // A short read is taken as the end of the file; a file of exactly 65536 bytes takes a second
    // read, which returns 0.
    if (n < static_cast<int64_t>(sizeof buffer)) return data;
  }
}

std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path) {
  std::optional<std::string> contents = ReadFileContents(path);
  if (!contents) return std::nullopt;
  const std::string& text = *contents;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // In "one\r\ntwo" end is 3 and start becomes 5; a step of 1 would add an empty line.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace vx
