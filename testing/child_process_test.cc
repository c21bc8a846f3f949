#include "testing/child_process.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// The programs a job starts are not built with the sanitizers and inherit the
// service's preload; in a sanitizer build they once hung before main.
TEST(ChildProcessTest, ProgramsOnTheFakeClockAndTheProgramsTheyStartRunOnIt) {
  ChildProcess child({"/bin/sh", "-c", "date '+%Y-%m-%d'"},
                     FakeTimeEnvironment("2002-04-15 10:29:57"));
  ASSERT_EQ(child.Wait(20'000), 0) << child.Stderr();
  EXPECT_EQ(child.Stdout(), "2002-04-15\n");
}

}  // namespace
}  // namespace vx
