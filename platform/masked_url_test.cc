/*
 * Runs MaskedUrl over a table in which each row pairs a URL with the exact text it must yield, so
 * covering another form takes just one more row.
 */
#include "platform/masked_url.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MaskedUrlTest, ShowsSchemeAndHostOnly) {
  struct Case {
    const char* what;
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"a chat hook's path", "https://hooks.slack.com/services/T0/B0/XyZsecret",
       "https://hooks.slack.com/***"},
      {"a query token", "https://example.com:8443?token=abc", "https://example.com:8443/***"},
      {"user and password", "http://user:pw@127.0.0.1:9000/hook", "http://127.0.0.1:9000/***"},
      {"user and password alone", "http://user:pw@host", "http://host/***"},
      {"nothing after the host", "http://127.0.0.1:9000", "http://127.0.0.1:9000"},
      {"no scheme", "hooks.slack.com/services/secret", "***"},
      {"empty", "", "***"},
  };
  for (const Case& c : cases) {
    // Puts the row's description into a failure message, since the rows share one expectation.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MaskedUrl(c.url), c.shown);
  }
}

}  // namespace
}  // namespace vx
