#ifndef VANTORIX_TESTING_FAKE_PROGRAM_H_
#define VANTORIX_TESTING_FAKE_PROGRAM_H_

#include <string>

namespace vx {

// Writes an executable shell script at `path` that stands in for a system command named by a VX_
// variable: it appends its arguments, one call a line, to the file `calls`, then runs `body`
// (shell text: a case over "$*", an exit code, ...).
void WriteFakeProgram(const std::string& path, const std::string& calls, const std::string& body);

}  // namespace vx

#endif  // VANTORIX_TESTING_FAKE_PROGRAM_H_
