#ifndef VANTORIX_TESTING_STORE_FIXTURE_H_
#define VANTORIX_TESTING_STORE_FIXTURE_H_

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/hive_database.h"
#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_source.h"
#include "testing/temp_dir.h"

namespace vx {

// A home directory with its hives, and a registry-mode source on HKLM for it.
class StoreFixture {
 public:
  StoreFixture() : hives_(home_.path()) {
    source_.hive = Hive::kLocalMachine;
    source_.hives = &hives_;
  }
  const std::string& home() const { return home_.path(); }
  HiveSet& hives() { return hives_; }
  StoreSource& source() { return source_; }

  // Writes text values into a section below the root key, for instance
  // "TimedJobs\\Backup" or "Config".
  void Set(const std::string& section,
           std::initializer_list<std::pair<std::string, std::string>> values) {
    TBrellRegIniFile store(source_, kRootKey);
    for (const auto& [name, value] : values) store.WriteText(section, name, value);
  }
  std::string Get(const std::string& section, const std::string& name) {
    return TBrellRegIniFile(source_, kRootKey).ReadText(section, name, "<missing>");
  }
  // A job of the group "Default" that runs every day, with its name set.
  void AddJob(const std::string& name,
              std::initializer_list<std::pair<std::string, std::string>> values = {}) {
    Set("TimedJobs\\" + name, {{"sJobName", name}, {"iFrequency", "1"}});
    Set("TimedJobs\\" + name, values);
  }
  // `count` such jobs named `prefix` + "000", "001", ..., written in one transaction, since a
  // transaction each would take seconds for hundreds of jobs.
  void AddJobs(const std::string& prefix, int count,
               std::initializer_list<std::pair<std::string, std::string>> values = {}) {
    HiveDatabase* hive = hives_.Get(source_.hive);
    hive->BeginBatch();
    for (int i = 0; i < count; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%03d", i);
      AddJob(prefix + number, values);
    }
    hive->EndBatch(true);
  }

 private:
  TempDir home_;
  HiveSet hives_;
  StoreSource source_;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_STORE_FIXTURE_H_
