/*
 * Copies the platform's window titles to the end of the caller's list, cutting long ones and
 * adding an empty entry.
 */
#include "jobs/files/window_titles.h"

#include "platform/window_list.h"

namespace vx {

bool ListWindowTitles(std::vector<std::string>& titles) {
  constexpr size_t kMaxTitle = 255;
  for (std::string& title : TopLevelWindowTitles()) {
    if (title.size() > kMaxTitle) title.resize(kMaxTitle);
    titles.push_back(std::move(title));
  }
  titles.emplace_back();
  return true;
}

}  // namespace vx
