/*
 * Checks the wildcard matcher through one table of names, patterns and expected answers, and the
 * wildcard detector through direct calls.
 */
#include "jobs/files/wildcard_match.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// "README" matches "*.*" only on the second attempt, which drops the ".*" and tries "*"; "reports"
// fails both, since "report" leaves its "s" over.
TEST(MatchesWildcardTest, Table) {
  // clang-format off
  struct Case {
    const char* name;
    const char* pattern;
    bool expected;
  } cases[] = {
      {"a.log", "*.log", true},
      {"a.log.bak", "*.log", false},
      {".log", "*.log", true},
      {"A.LOG", "*.log", false},  // names are case-sensitive
      {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},
      {".txt", "?.txt", false},
      {"README", "*.*", true},
      {".bashrc", "*.*", true},
      {"a.b.c", "*.*", true},
      {"report", "report.*", true},
      {"report.2002", "report.*", true},
      {"reports", "report.*", false},
      {"x", "*", true},
      {"abcabd", "*abd", true},
      {"aXbXc", "a*b*c", true},
      {"aXbXd", "a*b*c", false},
      {"exact", "exact", true},
      {"exact", "exac", false},
      {"", "*", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The rows share this one line, so the name and pattern in the message tell which row failed.
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.expected) << c.name << " ~ " << c.pattern;
  }
}

TEST(HasWildcardsTest, StarOrQuestionMark) {
  EXPECT_TRUE(HasWildcards("*.log"));
  EXPECT_TRUE(HasWildcards("a?"));
  EXPECT_FALSE(HasWildcards("plain.log"));
}

}  // namespace
}  // namespace vx
