#include "service/service_command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/roff_text.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

TEST(ServiceCommandLineTest, ReadsSwitchesAndOptions) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool ok;
    ServiceOptions want;
  } cases[] = {
      {"nothing runs the service", {}, true, {}},
      {"home and unit folder",
       {"--home", "/h", "--unit-dir", "/u"},
       true,
       {.home = "/h", .unit_dir = "/u"}},
      {"Windows switches in any case",
       {"/install", "-SILENT"},
       true,
       {.install = true, .silent = true}},
      {"a package build names the program",
       {"/INSTALL", "--exec-path", "/usr/sbin/vxsvc"},
       true,
       {.exec_path = "/usr/sbin/vxsvc", .install = true}},
      {"version", {"--version"}, true, {.version = true}},
      {"man page", {"--man"}, true, {.man = true}},
      {"help", {"--help"}, true, {.help = true}},
      {"install and uninstall together", {"/INSTALL", "/UNINSTALL"}, false, {}},
      {"an option without its value", {"--home"}, false, {}},
      {"an unknown argument", {"/START"}, false, {}},
      {"an option value is no switch", {"/home", "x"}, false, {}},
  };
  for (const Case& c : cases) {
    ServiceOptions got;
    std::string error;
    ASSERT_EQ(ParseServiceOptions(c.args, &got, &error), c.ok) << c.what << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(got.home, c.want.home) << c.what;
    EXPECT_EQ(got.unit_dir, c.want.unit_dir) << c.what;
    EXPECT_EQ(got.exec_path, c.want.exec_path) << c.what;
    EXPECT_EQ(got.install, c.want.install) << c.what;
    EXPECT_EQ(got.uninstall, c.want.uninstall) << c.what;
    EXPECT_EQ(got.silent, c.want.silent) << c.what;
    EXPECT_EQ(got.help, c.want.help) << c.what;
    EXPECT_EQ(got.version, c.want.version) << c.what;
    EXPECT_EQ(got.man, c.want.man) << c.what;
  }
}

TEST(ServiceCommandLineTest, HelpAndManPageNameEveryOption) {
  std::string usage = ServiceUsage();
  std::string page = ServiceManPage("1.2.3");
  EXPECT_THAT(page, HasSubstr(".TH VXSVC 8 \"\" \"Vantorix 1.2.3\""));
  for (const char* option : {"--home DIR", "/INSTALL", "/UNINSTALL", "/SILENT", "--unit-dir DIR",
                             "--exec-path PATH", "--help", "--version", "--man"}) {
    EXPECT_THAT(usage, HasSubstr(std::string("  ") + option)) << option;
    EXPECT_THAT(page, HasSubstr(".B " + RoffEscape(option) + "\n")) << option;
  }
}

}  // namespace
}  // namespace vx
