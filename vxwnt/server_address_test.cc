/*
 * Checks ParseServerAddress against a table of texts, with one test run for each row. A row gives
 * the text and whether it should parse, and the body compares host and port only for the rows that
 * should.
 */
#include "vxwnt/server_address.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_name.h"

namespace vxwnt {
namespace {

struct AddressCase {
  std::string what;
  std::string text;
  // When false, host and port below are mere fillers and are not compared.
  bool valid;
  std::string host;
  int port;
};
// GoogleTest finds this by argument lookup and prints the row's description instead of its raw
// bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.what; }

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, Parses) {
  const AddressCase& c = GetParam();
  std::optional<ServerAddress> address = ParseServerAddress(c.text);
  // ASSERT rather than EXPECT: on a mismatch the test must stop before it dereferences an empty
  // optional.
  ASSERT_EQ(address.has_value(), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(address->host, c.host);
  EXPECT_EQ(address->port, c.port);
}

// The port rows sit at the edges: 0 and 65536 lie just outside the valid range.
INSTANTIATE_TEST_SUITE_P(
    Servers, ServerAddressTest,
    ::testing::Values(AddressCase{"a host name takes port 22", "db1", true, "db1", 22},
                      AddressCase{"host and port", "127.0.0.1:2222", true, "127.0.0.1", 2222},
                      AddressCase{"a bare IPv6 address has no port", "fe80::1", true, "fe80::1",
                                  22},
                      AddressCase{"bracketed IPv6 with port", "[::1]:2200", true, "::1", 2200},
                      AddressCase{"bracketed IPv6 without port", "[::1]", true, "::1", 22},
                      AddressCase{"empty", "", false, "", 0},
                      AddressCase{"port only", ":22", false, "", 0},
                      AddressCase{"port zero", "db1:0", false, "", 0},
                      AddressCase{"port too large", "db1:65536", false, "", 0},
                      AddressCase{"port not a number", "db1:ssh", false, "", 0},
                      AddressCase{"empty port", "db1:", false, "", 0},
                      AddressCase{"text after the bracket", "[::1]x", false, "", 0}),
    vx::NameFromWhat());

}  // namespace
}  // namespace vxwnt
