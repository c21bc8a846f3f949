#ifndef VANTORIX_PLATFORM_WINDOW_LIST_H_
#define VANTORIX_PLATFORM_WINDOW_LIST_H_

#include <string>
#include <vector>

namespace vx {

// The titles of the top-level windows of the X display named by $DISPLAY,
// topmost first (an untitled window gives an empty title); empty when there is
// no display to connect to, as on a server.
std::vector<std::string> TopLevelWindowTitles();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_WINDOW_LIST_H_
