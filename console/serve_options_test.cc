/*
 * Checks CheckServeOptions against a table of option sets, each with a fragment of the refusal it
 * should give, or an empty string when it should be accepted. ParseListen and IsLoopback are
 * tested only through it.
 */
#include "console/serve_options.h"

#include <gtest/gtest.h>

#include "testing/test_name.h"

namespace vx {
namespace {

struct ServeCase {
  const char* what;
  ServeOptions options;
  // Empty when the options are accepted, else a part of the reason.
  const char* refused;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ServeCase; failures then show the case's description.
void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.what; }

// Fills ServeOptions by position, so the order here has to follow the order of its fields.
ServeOptions Listen(const char* listen, const char* cert = "", const char* key = "",
                    bool insecure_http = false) {
  return ServeOptions{listen, cert, key, insecure_http, {}};
}

class CheckServeOptionsTest : public ::testing::TestWithParam<ServeCase> {};

TEST_P(CheckServeOptionsTest, OnlyThisMachineUnlessTlsOrSaidSo) {
  std::string why = CheckServeOptions(GetParam().options);
  if (*GetParam().refused == '\0') {
    EXPECT_EQ(why, "");
  } else {
    // Only a fragment is looked for, so the rest of the message can be reworded without breaking
    // the test.
    EXPECT_NE(why.find(GetParam().refused), std::string::npos) << why;
  }
}

// The .pem files need not exist, as the check only looks at whether the names are empty. Port
// 70000 is refused for being above 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckServeOptionsTest,
    ::testing::Values(
        ServeCase{"the default", ServeOptions{}, ""},
        ServeCase{"another loopback address", Listen("127.0.0.2:9000"), ""},
        ServeCase{"IPv6 loopback", Listen("[::1]:9000"), ""},
        ServeCase{"any port", Listen("localhost:0"), ""},
        ServeCase{"all addresses in clear text", Listen("0.0.0.0:8470"), "clear text"},
        ServeCase{"a name that only starts like loopback", Listen("127.example.com:8470"),
                  "clear text"},
        ServeCase{"all addresses with TLS", Listen("0.0.0.0:8470", "c.pem", "k.pem"), ""},
        ServeCase{"all addresses said to be plain", Listen("0.0.0.0:8470", "", "", true), ""},
        ServeCase{"a certificate without its key", Listen("127.0.0.1:8470", "c.pem"), "both"},
        ServeCase{"no port", Listen("127.0.0.1"), "ADDR:PORT"},
        ServeCase{"a port too large", Listen("127.0.0.1:70000"), "ADDR:PORT"},
        ServeCase{"IPv6 without brackets", Listen("::1:8470"), "ADDR:PORT"}),
    NameFromWhat());

}  // namespace
}  // namespace vx
