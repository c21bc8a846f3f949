/*
 * Looks up the effective user id in the user database and falls back to its decimal digits.
 */
#include "platform/user_name.h"

#include <pwd.h>
#include <unistd.h>

namespace vx {

std::string CurrentUserName() {
  uid_t uid = geteuid();
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace vx
