#ifndef VANTORIX_JOBS_FILES_WINDOW_TITLES_H_
#define VANTORIX_JOBS_FILES_WINDOW_TITLES_H_

#include <string>
#include <vector>

namespace vx {

// Adds the title of every top-level window, topmost first and cut to 255
// characters, to `titles`, then one empty entry, so the list always holds an
// empty title (a test for an empty title always finds one). Without a display
// only that empty entry is added. Always true.
bool ListWindowTitles(std::vector<std::string>& titles);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_WINDOW_TITLES_H_
