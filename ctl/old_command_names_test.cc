/*
 * Runs whole command lines through WithNewCommandNames and compares the complete result, so a
 * lost, added or moved argument fails the case. The cases cover names that are replaced, flags
 * that choose a command or are dropped, and lines that must come back unchanged. A second test
 * walks the table itself, so a new entry there is checked without a case of its own.
 */
#include "ctl/old_command_names.h"

#include <gtest/gtest.h>

#include "testing/test_name.h"

namespace vx {
namespace {

using Args = std::vector<std::string>;

struct RewriteCase {
  const char* what;
  Args old_args;
  Args new_args;
};

// gtest finds this overload by its argument type and prints the case's words on a failure.
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.what; }

class OldCommandNamesTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(OldCommandNamesTest, BecomeTheirNewCommands) {
  EXPECT_EQ(WithNewCommandNames(GetParam().old_args), GetParam().new_args);
}

// In the second case /srv/vx must be skipped as the value of --home, or it would be taken for the
// command word. There run keeps its --timeout, while set-job and delete lose theirs in both
// spellings.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldCommandNamesTest,
    ::testing::Values(
        RewriteCase{"a store command",
                    {"vxctl", "reg", "get", "K", "N"},
                    {"vxctl", "store", "get", "K", "N"}},
        RewriteCase{"after the home option",
                    {"vxctl", "--home", "/srv/vx", "run", "Demo", "--timeout", "5"},
                    {"vxctl", "--home", "/srv/vx", "job", "run", "Demo", "--timeout", "5"}},
        RewriteCase{"a mailbox command that became a store command loses its timeout",
                    {"vxctl", "set-job", "Demo", "iHour", "3", "--timeout", "60"},
                    {"vxctl", "job", "set", "Demo", "iHour", "3"}},
        RewriteCase{"the timeout written with =",
                    {"vxctl", "delete", "Demo", "--timeout=9"},
                    {"vxctl", "job", "remove", "Demo"}},
        RewriteCase{"a flag that picks the command",
                    {"vxctl", "serve", "--set-password"},
                    {"vxctl", "console", "set-password"}},
        RewriteCase{"the same word without it",
                    {"vxctl", "serve", "--listen", "127.0.0.1:1"},
                    {"vxctl", "console", "serve", "--listen", "127.0.0.1:1"}},
        RewriteCase{
            "a new name stays", {"vxctl", "job", "run", "Demo"}, {"vxctl", "job", "run", "Demo"}},
        RewriteCase{"an old word as an argument stays",
                    {"vxctl", "job", "show", "run"},
                    {"vxctl", "job", "show", "run"}},
        RewriteCase{"no command", {"vxctl", "--version"}, {"vxctl", "--version"}}),
    NameFromWhat());

TEST(OldCommandNamesTableTest, EveryOldNameLeadsToANounFirstCommand) {
  for (const OldCommandName& name : OldCommandNames()) {
    std::string noun(name.new_words.substr(0, name.new_words.find(' ')));
    EXPECT_TRUE(noun == "job" || noun == "service" || noun == "store" || noun == "console")
        << name.old_word;
    // An entry whose old word was also its noun would match its own new command and rewrite it
    // again.
    EXPECT_NE(noun, name.old_word);
  }
}

}  // namespace
}  // namespace vx
