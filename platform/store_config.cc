/*
 * Parses, checks and writes the key = value file that says which backend holds a home's hives.
 * Reading starts from the defaults, fills in the settings line by line and then puts the result
 * through the same check that a write runs before it touches the disk. Failures come back as false
 * with a text in `error`; on reading, that text names the file and, for a fault in a single line,
 * its number.
 */
#include "platform/store_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/postgres_hive_backend.h"
#include "platform/replace_file.h"

namespace vx {
namespace {

// A carriage return counts as blank, so a file with CRLF line ends reads the same. Text of blanks
// alone gives "", which the reader skips as an empty line.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// libpq would only warn about a password file others can read and go on; we refuse it.
bool CheckPasswordFile(const std::string& file, std::string* error) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    *error = "password file " + file + ": " + std::strerror(errno);
    return false;
  }
  // The mask covers every group and other bit: 0640 leaves 040 and is refused, 0600 leaves 0. stat
  // follows links, so the mode of the target counts.
  if (!S_ISREG(info.st_mode) || (info.st_mode & 077) != 0) {
    *error = "password file " + file + " must be a file readable by its owner only (chmod 0600)";
    return false;
  }
  return true;
}

const char* BackendName(StoreConfig::Backend backend) {
  return backend == StoreConfig::Backend::kSqlite ? "sqlite" : "postgresql";
}

}  // namespace

std::string StoreConfigFile(const std::string& home) { return home + "/store.conf"; }

bool CheckStoreConfig(const StoreConfig& config, std::string* error) {
  if (config.backend == StoreConfig::Backend::kSqlite) return true;
  if (config.connection.empty()) {
    *error = "the postgresql backend needs a connection";
    return false;
  }
  std::string why;
  // True covers two cases told apart by `why`: empty means a password was found, otherwise it
  // holds the reason to pass on.
  if (ConnectionHoldsPassword(config.connection, &why)) {
    *error = why.empty() ? "the connection must not hold a password: name a password_file instead"
                         : "connection: " + why;
    return false;
  }
  // A named file wins; PGPASSFILE is looked at only without one, and set but empty it counts as
  // unset.
  if (!config.password_file.empty()) return CheckPasswordFile(config.password_file, error);
  const char* from_environment = std::getenv("PGPASSFILE");
  if (from_environment != nullptr && *from_environment != '\0') {
    return CheckPasswordFile(from_environment, error);
  }
  return true;
}

bool ReadStoreConfig(const std::string& home, StoreConfig* config, std::string* error) {
  *config = StoreConfig();
  std::string file = StoreConfigFile(home);
  struct stat info {};
  // Only a missing file means the defaults. Any other stat failure goes on to the open below, so
  // it is not quietly taken for SQLite.
  if (::stat(file.c_str(), &info) != 0 && errno == ENOENT) return true;
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits the line, so "connection = host=db port=5432" gives the key
    // "connection" and the value "host=db port=5432".
    size_t equals = line.find('=');
    std::string key = Trim(line.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : Trim(line.substr(equals + 1));
    std::string where = file + ":" + std::to_string(number) + ": ";
    if (equals == std::string::npos) {
      *error = where + "expected key = value";
      return false;
    }
    if (key == "backend" && (value == "sqlite" || value == "postgresql")) {
      config->backend =
          value == "sqlite" ? StoreConfig::Backend::kSqlite : StoreConfig::Backend::kPostgresql;
    } else if (key == "backend") {
      *error = where + "backend is sqlite or postgresql, not " + value;
      return false;
    } else if (key == "connection") {
      config->connection = value;
    } else if (key == "password_file") {
      config->password_file = value;
    } else if (key == "password") {
      *error = where + "a password never goes into this file: name a password_file instead";
      return false;
    } else {
      *error = where + "unknown key " + key;
      return false;
    }
  }
  // Keys may come in any order and a repeated key overwrites the earlier value, so the settings
  // can be judged together only after the last line.
  if (!CheckStoreConfig(*config, error)) {
    *error = file + ": " + *error;
    return false;
  }
  return true;
}

bool WriteStoreConfig(const std::string& home, const StoreConfig& config, std::string* error) {
  // Checking comes before any write, so a refused configuration leaves the old file as it was.
  if (!CheckStoreConfig(config, error)) return false;
  std::string text = "# Where this home keeps its hives (vxctl store copy writes this file).\n";
  text += "backend = " + std::string(BackendName(config.backend)) + "\n";
  if (!config.connection.empty()) text += "connection = " + config.connection + "\n";
  if (!config.password_file.empty()) text += "password_file = " + config.password_file + "\n";
  if (!ReplaceFileContents(StoreConfigFile(home), text, FileReaders::kOwnerOnly)) {
    *error = "cannot write " + StoreConfigFile(home);
    return false;
  }
  return true;
}

}  // namespace vx
