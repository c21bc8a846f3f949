/*
 * Checks on the running test process that an identity passes only with the right id and start
 * time.
 */
#include "platform/process_identity.h"

#include <gtest/gtest.h>

#include "platform/own_process.h"

namespace vx {
namespace {

TEST(ProcessIdentityTest, OnlyTheSameLivingProcessPassesForItself) {
  std::string own = OwnProcessIdentity();
  int pid = CurrentProcess().pid;
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  ASSERT_EQ(own.rfind(std::to_string(pid) + ":", 0), 0u) << own;
  EXPECT_EQ(ProcessIdentity(pid), own);
  EXPECT_TRUE(IsProcessAlive(own));
  // 2147483647 still parses as an int, so that case reaches the process lookup itself.
  struct Case {
    std::string identity;
    const char* what;
  } dead[] = {
      {std::to_string(pid) + ":1", "the same id started at another time"},
      {"2147483647:1", "an id nobody has"},
      {"", "nothing recorded"},
      {"x:1", "no id"},
  };
  for (const Case& c : dead) EXPECT_FALSE(IsProcessAlive(c.identity)) << c.what;
}

}  // namespace
}  // namespace vx
