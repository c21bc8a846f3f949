#ifndef VANTORIX_TESTING_STORE_FIXTURE_H_
#define VANTORIX_TESTING_STORE_FIXTURE_H_

#include <string>

#include "platform/hive_set.h"
#include "service/store_source.h"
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

 private:
  TempDir home_;
  HiveSet hives_;
  StoreSource source_;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_STORE_FIXTURE_H_
