/*
 * Checks that FakeEnv answers and records a call the test prepared, and that a call without an
 * answer fails both the test and its caller.
 */
#include "testing/fake_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(FakeEnvTest, AnswersExpectedCallsAndRecordsThemInOrder) {
  FakeEnv env;
  env.request_shutdown = [](unsigned) { return Status(); };
  env.query_service_state = [](const std::string&, const std::string&) {
    return ServiceState::kRunning;
  };
  EXPECT_TRUE(env.RequestShutdown(5).ok());
  EXPECT_EQ(env.QueryServiceState("db1", "demo.service"), ServiceState::kRunning);
  EXPECT_EQ(env.calls(), (std::vector<std::string>{"RequestShutdown(5)",
                                                   "QueryServiceState(db1, demo.service)"}));
}

TEST(FakeEnvTest, AnUnexpectedCallFailsTheTestAndFails) {
  FakeEnv env;
  Status status;
  // The macro intercepts the ADD_FAILURE, so this test passes only if exactly one failure with
  // this text occurs.
  EXPECT_NONFATAL_FAILURE(status = env.EndProcess(42, true),
                          "unexpected call of the environment: EndProcess(42, true)");
  EXPECT_FALSE(status.ok());
}

}  // namespace
}  // namespace vx
