/*
 * Checks splitting against a table of expected arguments, then checks the same table against
 * /bin/sh, so the expectations themselves are held to real shell behaviour. Errors are tested by
 * their exact text and position. Quoting is tested by the round trip: whatever QuoteArgument or
 * JoinCommandLine writes, SplitCommandLine has to give back.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/child_process.h"

namespace vx {
namespace {

using Args = std::vector<std::string>;

// One text with its expected arguments, shared by the table test and the shell comparison.
struct SplitCase {
  const char* text;
  Args args;
  // Whether /bin/sh must split the text the same way: not where it would
  // expand or run operators, nor where a bare newline ends its command.
  bool shell_agrees = true;
};

// A new entry that starts with prog and leaves shell_agrees true is also run through the shell,
// and the count at the end of that test has to grow with it.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"   \t ", {}},
    {"prog", {"prog"}},
    {"  prog  a\tb  ", {"prog", "a", "b"}},
    {"prog a\nb", {"prog", "a", "b"}, false},
    {"prog 'a b' c", {"prog", "a b", "c"}},
    {"prog 'a \\\" $x `y`'", {"prog", "a \\\" $x `y`"}},
    {"prog \"a b\"", {"prog", "a b"}},
    {R"(prog "q\"q" "b\\s" "d\$" "t\`")", {"prog", "q\"q", "b\\s", "d$", "t`"}},
    {R"(prog "keep\n\a\'")", {"prog", R"(keep\n\a\')"}},
    {"prog \"line\\\ncontinued\"", {"prog", "linecontinued"}},
    {"prog one\\\ntwo", {"prog", "onetwo"}},
    {R"(prog a\ b \"c\" \\d \'e\')", {"prog", "a b", "\"c\"", "\\d", "'e'"}},
    {"prog '' \"\" x''", {"prog", "", "", "x"}},
    {R"(prog a'b'"c"d)", {"prog", "abcd"}},
    {R"(prog "it's" 'say "hi"')", {"prog", "it's", "say \"hi\""}},
    {"prog $HOME *.txt ~ a>b ; c | d & # e",
     {"prog", "$HOME", "*.txt", "~", "a>b", ";", "c", "|", "d", "&", "#", "e"},
     false},
    {"prog trailing\\", {"prog", "trailing\\"}},
    {"/opt/my\\ app/run --x=\"1 2\"", {"/opt/my app/run", "--x=1 2"}},
    {"prog \xC3\xA4 '\xE2\x82\xAC'", {"prog", "\xC3\xA4", "\xE2\x82\xAC"}},
};

TEST(SplitCommandLineTest, SplitsByShellQuoting) {
  for (const SplitCase& c : kSplitCases) {
    // Starts with content to show that the splitter clears what the caller passes in.
    Args args{"stale"};
    std::string error;
    ASSERT_TRUE(SplitCommandLine(c.text, &args, &error)) << c.text << ": " << error;
    EXPECT_EQ(args, c.args) << c.text;
  }
}

TEST(SplitCommandLineTest, ReportsUnterminatedQuotes) {
  const struct {
    const char* text;
    // Covers a closing quote that is escaped and a quote of the other kind, neither of which ends
    // the quoted part.
    const char* error;
  } kCases[] = {
      {"prog 'open", "unterminated single quote at position 6"},
      {"prog \"open", "unterminated double quote at position 6"},
      {"prog \"esc\\\"", "unterminated double quote at position 6"},
      {"a 'b\" c", "unterminated single quote at position 3"},
      {"a \"b' c", "unterminated double quote at position 3"},
  };
  for (const auto& c : kCases) {
    Args args{"stale"};
    std::string error;
    EXPECT_FALSE(SplitCommandLine(c.text, &args, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(args.empty()) << c.text;
  }
}

// The shell is the reference for quoting: each text, with "prog" replaced by
// printf, must give the same arguments under /bin/sh.
TEST(SplitCommandLineTest, AgreesWithTheShell) {
  int compared = 0;
  for (const SplitCase& c : kSplitCases) {
    std::string text = c.text;
    // Only texts that begin with prog can have their first word swapped; leading blanks or another
    // program name leave a case out.
    if (!c.shell_agrees || text.rfind("prog", 0) != 0) continue;
    std::string out;
    // The printf format ends each argument with a NUL byte, which no argument can contain, so
    // blanks, newlines and empty arguments stay distinguishable in the output. substr(4) cuts off
    // prog.
    ASSERT_EQ(RunToEnd({"sh", "-c", "printf '%s\\0' " + text.substr(4)}, &out), 0) << text;
    Args from_shell;
    size_t start = 0;
    // Each NUL closes one argument, so two in a row give an empty one.
    for (size_t nul = out.find('\0'); nul != std::string::npos; nul = out.find('\0', start)) {
      from_shell.push_back(out.substr(start, nul - start));
      start = nul + 1;
    }
    Args ours = c.args;
    // Drops prog, which the shell run replaced with printf and its format.
    if (!ours.empty()) ours.erase(ours.begin());
    // printf with no arguments still prints its format once.
    if (ours.empty()) ours.push_back("");
    EXPECT_EQ(from_shell, ours) << text;
    ++compared;
  }
  // Guards against cases being skipped unnoticed, which would let the test pass while comparing
  // little or nothing.
  EXPECT_EQ(compared, 14);
}

TEST(QuoteArgumentTest, SplitGivesEveryArgumentBack) {
  // Holds the awkward inputs: an empty argument, each kind of quote, a backslash, separators
  // inside a word and non-ASCII text.
  const Args kArgs = {
      "plain", "",          "a b",       "it's", "\"q\"", "back\\slash",           "$HOME",
      "`x`",   "tab\there", "new\nline", "'",    "''",    "\xC3\xA4 \xE2\x82\xAC", "--x=1"};
  for (const std::string& arg : kArgs) {
    Args args;
    std::string error;
    ASSERT_TRUE(SplitCommandLine(QuoteArgument(arg), &args, &error)) << arg;
    EXPECT_EQ(args, Args{arg});
  }
  // All arguments in one line also show that the joining blank keeps neighbours apart, the empty
  // one included.
  Args back;
  std::string error;
  ASSERT_TRUE(SplitCommandLine(JoinCommandLine(kArgs), &back, &error));
  EXPECT_EQ(back, kArgs);
  EXPECT_EQ(QuoteArgument("/usr/bin/env"), "/usr/bin/env");
  EXPECT_EQ(JoinCommandLine({"run", "a b"}), "run 'a b'");
}

}  // namespace
}  // namespace vx
