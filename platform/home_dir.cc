/*
 * Works out the folders a program runs with: its home, the directories it needs and its own
 * executable. An empty value counts as not given at each step of the home's search.
 */
#include "platform/home_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vx {

std::string ResolveHome(const std::string& option) {
  std::string home = option;
  if (home.empty()) {
    const char* env = std::getenv("VX_HOME");
    if (env != nullptr) home = env;
  }
  if (home.empty()) {
    if (geteuid() == 0) {
      home = "/var/lib/vantorix";
    } else {
      const char* state = std::getenv("XDG_STATE_HOME");
      const char* user_home = std::getenv("HOME");
      if (state != nullptr && *state != '\0') {
        home = std::string(state) + "/vantorix";
      } else {
        home = std::string(user_home != nullptr ? user_home : ".") + "/.local/state/vantorix";
      }
    }
  }
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(home, ignored);
  // Normalizing is purely textual: "/srv/a/../b" becomes "/srv/b" without looking at symbolic
  // links.
  return absolute.empty() ? home : absolute.lexically_normal().string();
}

bool EnsureDirectory(const std::string& path, std::string* error) {
  // The mask belongs to the whole process, so it is put back as soon as the folders are made.
  mode_t old_mask = umask(077);
  std::error_code code;
  std::filesystem::create_directories(path, code);
  umask(old_mask);
  // The folder's presence decides, not the code, so one that already existed counts as success.
  if (std::filesystem::is_directory(path)) return true;
  *error = path + ": " + (code ? code.message() : "not a directory");
  return false;
}

std::string ExecutablePath() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

}  // namespace vx
