#ifndef VANTORIX_JOBS_SYSTEM_TEXT_FILE_LINES_H_
#define VANTORIX_JOBS_SYSTEM_TEXT_FILE_LINES_H_

#include <optional>
#include <string>
#include <vector>

namespace vx {

// The whole contents of a regular file; nullopt when it cannot be opened and
// read.
std::optional<std::string> ReadFileContents(const std::string& path);

// The lines of a text file, as a string list loads them: a line ends at CR LF,
// LF or CR; a last line without an end counts; an empty file has no lines.
// nullopt when the file cannot be opened and read.
std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_TEXT_FILE_LINES_H_
