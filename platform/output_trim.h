#ifndef VANTORIX_PLATFORM_OUTPUT_TRIM_H_
#define VANTORIX_PLATFORM_OUTPUT_TRIM_H_

#include <cstdint>
#include <string>

namespace vx {

// Cuts the front of a run's output file so that at most `cap` bytes stay: one
// line that says how much of the run's output has been cut in all (counting
// earlier cuts), then the newest output, from the first line that begins
// within it (a single line longer than that is kept from its middle).
//
// The file is cut in place and keeps its inode, so a program that still holds
// it open for appending goes on writing at its new end. What such a program
// writes while the cut is being made (between reading the part kept and
// shortening the file) is lost; the service cuts when the run ends and once a
// minute while it runs, so that window is rare and short.
//
// Returns the bytes cut now (0 when the file was small enough), or -1 when
// the file cannot be read or written (`error` says why). A symbolic link is
// never followed.
int64_t TrimOutputFile(const std::string& path, int64_t cap, std::string* error);

// The first line of a file that has been cut.
std::string OutputCutLine(int64_t bytes_cut);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_OUTPUT_TRIM_H_
