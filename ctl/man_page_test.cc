/*
 * Builds a small CLI11 app, renders its manual page and looks for exact roff fragments in it. No
 * command line is parsed, so the bound variables serve only to give the options their types, as in
 * the TEXT after --home.
 */
#include "ctl/man_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ManPageTest, ShowsEveryCommandWithItsArgumentsAndOptions) {
  CLI::App app{"Tool"};
  std::string home, key, name;
  bool json = false;
  app.add_option("--home", home, "The home");
  app.add_flag("--secret", json, "Not shown")->group("");
  CLI::App* reg = app.add_subcommand("reg", "Store access");
  CLI::App* remove = reg->add_subcommand("delete", "Delete a value");
  remove->add_option("KEY", key)->required();
  remove->add_option("NAME", name);
  remove->add_flag("--json", json, "As JSON");

  std::string page = VxctlManPage(app, "9.8.7");
  EXPECT_THAT(page, HasSubstr(".TH VXCTL 1 \"\" \"Vantorix 9.8.7\""));
  EXPECT_THAT(page, HasSubstr(".TP\n.B \\-\\-home TEXT\nThe home\n"));
  EXPECT_THAT(page, HasSubstr(".TP\n.B \\-h,\\-\\-help\n"));
  EXPECT_THAT(page, HasSubstr(".SS \"reg\"\nStore access.\n"));
  // The --json item follows the description directly, so neither the arguments in the heading nor
  // -h gets an item before it.
  EXPECT_THAT(
      page,
      HasSubstr(".SS \"reg delete KEY [NAME]\"\nDelete a value.\n.TP\n.B \\-\\-json\nAs JSON\n"));
  EXPECT_THAT(page, Not(HasSubstr("secret")));
}

}  // namespace
}  // namespace vx
