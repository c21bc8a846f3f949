/*
 * Tables of header texts and expected answers for the cookie, host and origin checks, with the
 * header printed when a case fails.
 */
#include "console/request_checks.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// "xvxsession" and "vxsessionx" show that the name must match from its first character up to the
// '='. A name without '=' counts as absent.
TEST(RequestChecksTest, TheCookieOfThatNameOnly) {
  struct Case {
    const char* header;
    const char* value;
  } cases[] = {
      {"vxsession=abc", "abc"},
      {"a=1; vxsession=abc; b=2", "abc"},
      {"xvxsession=bad; vxsession=good", "good"},
      {"vxsessionx=bad", ""},
      {"vxsession", ""},
      {";;; ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieValue(c.header, "vxsession"), c.value) << c.header;
}

TEST(RequestChecksTest, OnlyTheNamesGivenAnswerWhateverThePort) {
  // "::1" is listed without brackets, because the brackets of "[::1]:8470" are removed before the
  // comparison.
  std::vector<std::string> names = {"127.0.0.1", "::1", "console.example"};
  struct Case {
    const char* host;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:8470", true},
      {"127.0.0.1", true},
      {"[::1]:8470", true},
      {"CONSOLE.example:443", true},
      {"attacker.example:8470", false},
      {"localhost:8470", false},
      {"127.0.0.1:8470@attacker.example", false},
      {"127.0.0.1:84x", false},
      {"[::1", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAllowedHost(c.host, names), c.allowed) << c.host;
}

// The same address fails when only the scheme or only the port differs, and "null" is an ordinary
// text that does not match.
TEST(RequestChecksTest, AnOriginMustBeTheConsoleItself) {
  struct Case {
    const char* origin;
    bool tls;
    bool same;
  } cases[] = {
      {"", false, true},
      {"http://127.0.0.1:8470", false, true},
      {"https://127.0.0.1:8470", true, true},
      {"https://127.0.0.1:8470", false, false},
      {"http://attacker.example", false, false},
      {"http://127.0.0.1:8471", false, false},
      {"null", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameOrigin(c.origin, "127.0.0.1:8470", c.tls), c.same) << c.origin;
  }
}

}  // namespace
}  // namespace vx
