/*
 * Parses the service's arguments and builds its help text and manual page, all from one table of
 * options. A row added to kOptions therefore reaches the parser, the help and the manual together,
 * in table order. Parsing only fills a ServiceOptions or an error text; nothing is installed or
 * printed here.
 */
#include "service/service_command_line.h"

#include "platform/ascii.h"
#include "platform/roff_text.h"

namespace vx {
namespace {

// Each row sets exactly one of text and flag. A row with a placeholder needs text and a switch
// needs flag, because the parser picks the way of matching by argument and the member to write by
// flag.
struct OptionRow {
  // "--home" for an option with a value, "/INSTALL" for a switch.
  std::string_view name;
  // The value's placeholder; empty for a switch.
  std::string_view argument;
  std::string ServiceOptions::*text;
  bool ServiceOptions::*flag;
  std::string_view help;
};

constexpr OptionRow kOptions[] = {
    {"--home", "DIR", &ServiceOptions::home, nullptr,
     "The home: store, logs and run-time files (default: $VX_HOME, else /var/lib/vantorix for "
     "root and $XDG_STATE_HOME/vantorix for anyone else)."},
    {"/INSTALL", "", nullptr, &ServiceOptions::install,
     "Write the systemd unit Mainform.service for this program and home (manual start, not "
     "enabled), then reload systemd."},
    {"/UNINSTALL", "", nullptr, &ServiceOptions::uninstall,
     "Remove the unit Mainform.service, then reload systemd."},
    {"/SILENT", "", nullptr, &ServiceOptions::silent,
     "Print no success message for /INSTALL or /UNINSTALL."},
    {"--unit-dir", "DIR", &ServiceOptions::unit_dir, nullptr,
     "The folder /INSTALL and /UNINSTALL use (default: $VX_UNIT_DIR, else /etc/systemd/system)."},
    {"--exec-path", "PATH", &ServiceOptions::exec_path, nullptr,
     "The program the unit written by /INSTALL starts (default: this vxsvc); for package "
     "builds."},
    {"--host-name", "NAME", &ServiceOptions::host_name, nullptr,
     "The name this service goes by among the services of its job group when the home's "
     "store.conf keeps the store on a PostgreSQL server (default: the machine's name)."},
    {"--help", "", nullptr, &ServiceOptions::help, "Print this help and exit."},
    {"--version", "", nullptr, &ServiceOptions::version, "Print the version and exit."},
    {"--man", "", nullptr, &ServiceOptions::man,
     "Print the vxsvc(8) manual page in roff and exit."},
};

// Written by hand and shared by the help and the manual, so a change to kOptions does not show
// here by itself.
constexpr std::string_view kSynopsis =
    "vxsvc [--home DIR] [--host-name NAME] [/INSTALL | /UNINSTALL] [/SILENT] [--unit-dir DIR] "
    "[--exec-path PATH]";

// A switch matches with "/" or "-" (or "--") and in any letter case.
bool MatchesSwitch(std::string_view arg, std::string_view name) {
  // A lone "/" or "-" is no switch.
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  // Both sides lose their prefix before they are compared. For the row "--help", the argument
  // "/Help" becomes "Help" and the name "help", which match without regard to case.
  std::string_view bare = arg.substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
  std::string_view want = name.substr(name[0] == '/' ? 1 : 2);
  return EqualsIgnoreAsciiCase(bare, want);
}

std::string OptionLabel(const OptionRow& row) {
  return std::string(row.name) + (row.argument.empty() ? "" : " " + std::string(row.argument));
}

}  // namespace

bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions* options,
                         std::string* error) {
  // Starts at index 0, so the caller must leave the program's own name out. Options read before a
  // failure stay set in *options.
  for (size_t i = 0; i < args.size(); ++i) {
    const OptionRow* found = nullptr;
    for (const OptionRow& row : kOptions) {
      // An option with a value must be written exactly as in the table, so "--HOME" is unknown
      // while "--install" is accepted.
      if (row.argument.empty() ? MatchesSwitch(args[i], row.name) : args[i] == row.name) {
        found = &row;
      }
    }
    if (found == nullptr) {
      *error = "unknown argument " + args[i];
      return false;
    }
    if (found->flag != nullptr) {
      options->*found->flag = true;
    } else if (i + 1 < args.size()) {
      // Stepping i here keeps the loop from reading the value as an option of its own. When an
      // option is repeated, the last value wins.
      options->*found->text = args[++i];
    } else {
      *error = std::string(found->name) + " needs " + std::string(found->argument);
      return false;
    }
  }
  // Tested after the loop, so the order of the two switches does not matter.
  if (options->install && options->uninstall) {
    *error = "/INSTALL and /UNINSTALL exclude each other";
    return false;
  }
  return true;
}

std::string ServiceUsage() {
  std::string text = "usage: " + std::string(kSynopsis) + "\n\nThe Vantorix scheduler service.\n\n";
  for (const OptionRow& row : kOptions) {
    std::string label = OptionLabel(row);
    // Help texts line up at a fixed column: "--home DIR" has 10 characters and gets 8 spaces. A
    // label of 18 or more would still get one.
    text += "  " + label + std::string(label.size() < 18 ? 18 - label.size() : 1, ' ') +
            std::string(row.help) + "\n";
  }
  return text;
}

std::string ServiceManPage(std::string_view version) {
  std::string page = ManPageHead("vxsvc", "8", version, "the Vantorix job scheduler service");
  // Text that may hold dashes goes through RoffEscape, while the roff requests around it are added
  // raw. A request such as .SH must begin a line, so each piece before one ends with a line break.
  page += ".SH SYNOPSIS\n" + RoffEscape(kSynopsis) + "\n";
  page +=
      ".SH DESCRIPTION\n"
      "vxsvc runs in the foreground, as systemd expects of a simple service, and decides every "
      "second which job of the store is due, runs it and keeps the job log, the debug log and "
      "the file operation log under the home's log folder. SIGTERM or SIGINT ends it; it records "
      "its end in the store.\n"
      ".PP\n"
      "Switches are written with \"/\" or \"" +
      RoffEscape("-") +
      "\" in any letter case, as on Windows.\n"
      ".SH OPTIONS\n";
  for (const OptionRow& row : kOptions) {
    // After .TP, the next line becomes the tag and the text below it the indented description, so
    // the label has to stay on one line.
    page += ".TP\n.B " + RoffEscape(OptionLabel(row)) + "\n" + RoffEscape(row.help) + "\n";
  }
  page +=
      ".SH ENVIRONMENT\n"
      ".TP\n.B VX_HOME\nThe home when " +
      RoffEscape("--home") +
      " is not given.\n"
      ".TP\n.B VX_UNIT_DIR\nThe unit folder when " +
      RoffEscape("--unit-dir") +
      " is not given.\n"
      ".TP\n.B VX_SYSTEMCTL\nThe systemctl program for the reload after /INSTALL and /UNINSTALL; "
      "the other external commands of jobs are named the same way (VX_ and the name).\n"
      ".SH FILES\n"
      ".TP\n.I /var/lib/vantorix\nThe home of a service run by root: hive databases, " +
      RoffEscape("vxsvc.ini") + ", and log/ with " + RoffEscape("vxrun.log") +
      ".\n"
      ".TP\n.I /usr/lib/systemd/system/Mainform.service\nThe unit the package installs; "
      "systemctl start Mainform starts the service.\n"
      ".SH SEE ALSO\n"
      ".BR vxctl (1),\n.BR vantorix\\-values (5),\n.BR systemctl (1)\n";
  return page;
}

}  // namespace vx
