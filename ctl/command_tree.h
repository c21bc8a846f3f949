#ifndef VANTORIX_CTL_COMMAND_TREE_H_
#define VANTORIX_CTL_COMMAND_TREE_H_

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace vx {

// One command of vxctl's command line as CLI11 holds it, for the generators
// that write the man page and the bash completion from the same definitions
// as --help.
struct CommandEntry {
  // The words after "vxctl" that reach the command; "" for vxctl itself.
  std::string path;
  const CLI::App* app;
  // Arguments in their order ("KEY", "NAME").
  std::vector<const CLI::Option*> positionals;
  // Options that --help shows ("--json", "--home"); hidden ones are left out.
  std::vector<const CLI::Option*> options;
  std::vector<std::string> subcommands;
};

// The whole tree, vxctl itself first, then each command before its own
// subcommands, in the order they were defined.
std::vector<CommandEntry> CommandTree(const CLI::App& app);

// Whether the option takes a value (else it is a flag), as --help shows it.
bool TakesValue(const CLI::Option& option);

// An option's names as --help shows them ("-h,--help"), followed by its
// value's placeholder unless it is a flag ("--home TEXT").
std::string OptionSyntax(const CLI::Option& option);

// The command's words and arguments: "reg get KEY NAME", "reg delete KEY [NAME]".
std::string CommandSyntax(const CommandEntry& command);

}  // namespace vx

#endif  // VANTORIX_CTL_COMMAND_TREE_H_
