#include "platform/service_port.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// netbase's /etc/services, which the service relies on as well.
TEST(ServicePortTest, ServicesDatabaseEntries) {
  EXPECT_EQ(ServicePort("smtp", "tcp"), 25);
  EXPECT_EQ(ServicePort("submissions", "tcp"), 465);
  EXPECT_EQ(ServicePort("no-such-service", "tcp"), std::nullopt);
}

}  // namespace
}  // namespace vx
