#ifndef VANTORIX_SERVICE_SERVICE_COMMAND_LINE_H_
#define VANTORIX_SERVICE_SERVICE_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// What vxsvc was asked to do. One table of options (service_command_line.cc)
// drives the parser, the --help text and the vxsvc(8) page, so the three
// cannot tell different stories.
struct ServiceOptions {
  std::string home;
  std::string unit_dir;
  // The program the unit starts; empty: the running vxsvc itself. A package
  // build writes the unit for the installed path with it.
  std::string exec_path;
  // How this service is named among its job group's (default: the machine's name).
  std::string host_name;
  bool install = false;
  bool uninstall = false;
  bool silent = false;
  bool help = false;
  bool version = false;
  bool man = false;
};

// Reads the arguments after the program name into `options` (which holds the
// environment's defaults already). Switches take "/" or "-" and any letter
// case, as on Windows ("/INSTALL", "-silent"); options with a value are
// "--home DIR". False, with `error` set, on anything else.
bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions* options,
                         std::string* error);

// The --help text: the usage line and one line per option.
std::string ServiceUsage();

// The vxsvc(8) manual page in roff.
std::string ServiceManPage(std::string_view version);

}  // namespace vx

#endif  // VANTORIX_SERVICE_SERVICE_COMMAND_LINE_H_
