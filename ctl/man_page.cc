/*
 * Builds the vxctl manual page as one roff string from the CLI11 command definitions. CommandTree
 * lists the program itself first; that entry fills the OPTIONS section, and the entries with a
 * path give one subsection each under COMMANDS. Text from the definitions passes through
 * RoffEscape, while the fixed text around it is already roff and keeps its font escapes.
 */
#include "ctl/man_page.h"

#include "ctl/command_tree.h"
#include "platform/roff_text.h"

namespace vx {
namespace {

// Writes one tagged paragraph per option. Without with_help the help option is left out, since the
// page says once that every command takes it.
std::string OptionItems(const CommandEntry& command, bool with_help) {
  std::string text;
  for (const CLI::Option* option : command.options) {
    if (!with_help && option == command.app->get_help_ptr()) continue;
    text += ".TP\n.B " + RoffEscape(OptionSyntax(*option)) + "\n" +
            RoffEscape(option->get_description()) + "\n";
  }
  return text;
}

}  // namespace

std::string VxctlManPage(const CLI::App& app, std::string_view version) {
  std::vector<CommandEntry> tree = CommandTree(app);
  std::string page =
      ManPageHead("vxctl", "1", version, "administration tool of the Vantorix job scheduler");
  page += ".SH SYNOPSIS\n.B vxctl\n" + RoffEscape("[--home DIR] COMMAND [ARGUMENTS] [OPTIONS]") +
          "\n.SH DESCRIPTION\n" + RoffEscape(app.get_description()) +
          ": it defines jobs in the store of a Vantorix home and runs and holds them through "
          "the running service vxsvc (job), shows and commands the service through its "
          "mailbox (service), reads and writes the store and moves keys as .reg files "
          "(store), and serves the web console (console). Every command takes "
          "\\fB\\-h\\fR for its own help.\n"
          ".SH OPTIONS\n" +
          OptionItems(tree.front(), true) + ".SH COMMANDS\n";
  for (const CommandEntry& command : tree) {
    if (command.path.empty()) continue;
    // A description must not end in a full stop, because one is added here. The quotes keep a
    // syntax of several words together as one heading.
    page += ".SS \"" + RoffEscape(CommandSyntax(command)) + "\"\n" +
            RoffEscape(command.app->get_description()) + ".\n" + OptionItems(command, false);
  }
  // These exit codes repeat CtlExit by hand and must change with it.
  page +=
      ".SH EXIT STATUS\n"
      "0 success, 1 not found (check: findings), 2 usage or input error, 3 store error.\n"
      ".SH ENVIRONMENT\n"
      ".TP\n.B VX_HOME\nThe home when " +
      RoffEscape("--home") +
      " is not given; without either, /var/lib/vantorix for root and "
      "$XDG_STATE_HOME/vantorix (~/.local/state/vantorix) for anyone else.\n"
      ".SH SEE ALSO\n"
      ".BR vxsvc (8),\n.BR vantorix\\-values (5)\n";
  return page;
}

}  // namespace vx
