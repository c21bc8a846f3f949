// vxctl's nouns-first commands: every old command name still runs, as the
// command that replaced it; the job commands that need the service say so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ctl/old_command_names.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The old name's help is the new command's help, word for word.
TEST(VxctlGrammarProcessTest, EveryOldNameIsItsNewCommand) {
  TempDir home;
  for (const OldCommandName& name : OldCommandNames()) {
    std::vector<std::string> old_args{std::string(name.old_word)};
    if (!name.old_flag.empty()) old_args.emplace_back(name.old_flag);
    old_args.emplace_back("--help");
    std::vector<std::string> new_args = NewCommandWords(name);
    new_args.emplace_back("--help");
    std::string old_help, new_help;
    EXPECT_EQ(RunVxctl(home.path(), old_args, &old_help), 0) << name.old_word;
    EXPECT_EQ(RunVxctl(home.path(), new_args, &new_help), 0) << name.new_words;
    EXPECT_EQ(old_help, new_help) << name.old_word << " -> " << name.new_words;
    EXPECT_THAT(new_help, HasSubstr(std::string(name.new_words))) << name.new_words;
  }
}

TEST(VxctlGrammarProcessTest, TheHelpShowsOnlyTheNouns) {
  TempDir home;
  std::string help;
  ASSERT_EQ(RunVxctl(home.path(), {"--help"}, &help), 0);
  for (const char* noun : {"job", "service", "store", "console", "plan", "check", "values"}) {
    EXPECT_THAT(help, HasSubstr("\n  " + std::string(noun) + " ")) << noun;
  }
  for (const OldCommandName& name : OldCommandNames()) {
    EXPECT_THAT(help, Not(HasSubstr("\n  " + std::string(name.old_word) + " "))) << name.old_word;
  }
}

TEST(VxctlGrammarProcessTest, AJobCommandSaysWhenTheServiceCannotTakeIt) {
  TempDir home;
  const std::string config = "HKLM\\Software\\Brell Software\\Vantorix\\Config";
  std::string out, err;
  EXPECT_EQ(RunVxctl(home.path(), {"job", "run", "Demo"}, &out, &err), 2);
  EXPECT_THAT(err, HasSubstr("outside-control interface is off"));
  ASSERT_EQ(RunVxctl(home.path(), {"store", "set", config, "bAllowSvcAPIInterface", "1"}), 0);
  for (const char* command : {"run", "hold", "release"}) {
    EXPECT_EQ(RunVxctl(home.path(), {"job", command, "Demo", "--timeout", "1"}, &out, &err), 2)
        << command;
    EXPECT_THAT(err, HasSubstr("the service is not running, so nothing was sent")) << command;
  }
  // Nothing was left in the mailbox for a later service to act on.
  EXPECT_EQ(RunVxctl(home.path(),
                     {"store", "get", "HKLM\\Software\\Brell Software\\Vantorix\\Svc API Interface",
                      "iAPIAction"},
                     &out, &err),
            1);
}

}  // namespace
}  // namespace vx
