// /metrics' vantorix_service_up against a real vxsvc that is killed outright.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/console_api.h"
#include "console/metrics_text.h"
#include "platform/hive_set.h"
#include "platform/host_name.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// Runs a real service against a temporary home, kills it, and compares the metrics before and
// after with the flag the service left in the store.
TEST(ServiceUpProcessTest, AKilledServiceIsDownThoughItsActiveFlagRemains) {
  TempDir home;
  SystemClock clock;
  ConsoleApi api(home.path(), &clock);
  ChildProcess service({VXSVC_PATH, "--home", home.path()});
  ASSERT_TRUE(WaitUntil(
      [&] { return api.Metrics().find("vantorix_service_up 1\n") != std::string::npos; }, 20'000))
      << service.Stderr();
  // Ends in a space, so appending "1\n" or "0\n" pins the sample's whole value.
  std::string leader = "vantorix_leader{host=\"" + PrometheusLabelValue(HostName()) + "\"} ";
  EXPECT_THAT(api.Metrics(), HasSubstr(leader + "1\n"));
  service.Signal(SIGKILL);
  // Waits for the process to be gone, because a signal only starts its end and metrics read too
  // early could still find it alive.
  service.Wait(20'000);
  HiveSet hives(home.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  // SIGKILL leaves no chance to clear the flag, so the zeros below cannot have been read from it.
  EXPECT_EQ(TBrellRegIniFile(source, kRootKey).ReadText("NT Service", "bServiceActive", ""), "1");
  EXPECT_THAT(api.Metrics(), HasSubstr("vantorix_service_up 0\n"));
  EXPECT_THAT(api.Metrics(), HasSubstr(leader + "0\n"));
}

}  // namespace
}  // namespace vx
