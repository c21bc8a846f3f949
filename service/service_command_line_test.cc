/*
 * Checks how the service's arguments are parsed and how the help and manual page describe them.
 * Parsed options are flattened into one line of text, so a table row gives its whole expectation
 * as a string, and a listed option set by mistake shows up as an extra word. Rows that must fail
 * only need some error message, whatever its wording.
 */
#include "service/service_command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/roff_text.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// What the options ask for, in a line: "home=/h install silent ".
std::string Summary(const ServiceOptions& options) {
  std::string line;
  auto text = [&](const char* name, const std::string& value) {
    // Empty values and false flags leave no trace, so default options give "". Each entry ends in
    // a space, which the expected strings therefore carry too.
    if (!value.empty()) line += std::string(name) + "=" + value + " ";
  };
  auto flag = [&](const char* name, bool value) {
    if (value) line += std::string(name) + " ";
  };
  // The order here, not that of the arguments, fixes the line: "/INSTALL --exec-path
  // /usr/sbin/vxsvc" gives "exec-path=/usr/sbin/vxsvc install ".
  text("home", options.home);
  text("unit-dir", options.unit_dir);
  text("exec-path", options.exec_path);
  flag("install", options.install);
  flag("uninstall", options.uninstall);
  flag("silent", options.silent);
  flag("help", options.help);
  flag("version", options.version);
  flag("man", options.man);
  return line;
}

TEST(ServiceCommandLineTest, ReadsSwitchesAndOptions) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool ok;
    const char* want;
  } cases[] = {
      {"nothing runs the service", {}, true, ""},
      {"home and unit folder", {"--home", "/h", "--unit-dir", "/u"}, true, "home=/h unit-dir=/u "},
      {"Windows switches in any case", {"/install", "-SILENT"}, true, "install silent "},
      {"a package build names the program",
       {"/INSTALL", "--exec-path", "/usr/sbin/vxsvc"},
       true,
       "exec-path=/usr/sbin/vxsvc install "},
      {"uninstall", {"/UNINSTALL"}, true, "uninstall "},
      {"version", {"--version"}, true, "version "},
      {"man page", {"--man"}, true, "man "},
      {"help", {"--help"}, true, "help "},
      {"install and uninstall together", {"/INSTALL", "/UNINSTALL"}, false, ""},
      {"an option without its value", {"--home"}, false, ""},
      {"an unknown argument", {"/START"}, false, ""},
      {"an option value is no switch", {"/home", "x"}, false, ""},
  };
  for (const Case& c : cases) {
    // Fresh for each row, as the parser fills in options on top of what they already hold.
    ServiceOptions got;
    std::string error;
    ASSERT_EQ(ParseServiceOptions(c.args, &got, &error), c.ok) << c.what << ": " << error;
    if (c.ok) {
      EXPECT_EQ(Summary(got), c.want) << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}

TEST(ServiceCommandLineTest, HelpAndManPageNameEveryOption) {
  std::string usage = ServiceUsage();
  std::string page = ServiceManPage("1.2.3");
  EXPECT_THAT(page, HasSubstr(".TH VXSVC 8 \"\" \"Vantorix 1.2.3\""));
  for (const char* option : {"--home DIR", "/INSTALL", "/UNINSTALL", "/SILENT", "--unit-dir DIR",
                             "--exec-path PATH", "--help", "--version", "--man"}) {
    EXPECT_THAT(usage, HasSubstr(std::string("  ") + option)) << option;
    // The newline makes the option fill the rest of its .B line, so a longer one starting alike
    // does not match.
    EXPECT_THAT(page, HasSubstr(".B " + RoffEscape(option) + "\n")) << option;
  }
}

}  // namespace
}  // namespace vx
