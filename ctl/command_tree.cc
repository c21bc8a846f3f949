/*
 * Flattens CLI11's nested commands into one list and writes commands and options as help-style
 * text.
 */
#include "ctl/command_tree.h"

namespace vx {
namespace {

void Collect(const CLI::App& app, const std::string& path, std::vector<CommandEntry>* tree) {
  CommandEntry entry{path, &app, {}, {}, {}};
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hides an option by giving it an empty group.
    if (option->get_group().empty()) continue;
    (option->nonpositional() ? entry.options : entry.positionals).push_back(option);
  }
  // The filter makes CLI11 return every defined subcommand; without one it returns those parsed
  // from a command line.
  std::vector<const CLI::App*> subcommands =
      app.get_subcommands([](const CLI::App*) { return true; });
  for (const CLI::App* sub : subcommands) entry.subcommands.push_back(sub->get_name());
  tree->push_back(entry);
  // The parent is already in the list, which puts it before its subcommands; "job" and its child
  // "list" give the path "job list".
  for (const CLI::App* sub : subcommands) {
    Collect(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), tree);
  }
}

}  // namespace

std::vector<CommandEntry> CommandTree(const CLI::App& app) {
  std::vector<CommandEntry> tree;
  Collect(app, "", &tree);
  return tree;
}

bool TakesValue(const CLI::Option& option) { return !option.get_type_name().empty(); }

std::string OptionSyntax(const CLI::Option& option) {
  std::string text = option.get_name(false, true);
  if (!TakesValue(option)) return text;
  // An option that expects two values shows its placeholder twice, and one with a minimum of 0
  // still shows it once.
  for (int i = 0; i < std::max(1, option.get_expected_min()); ++i) {
    text += " " + option.get_type_name();
  }
  return text;
}

std::string CommandSyntax(const CommandEntry& command) {
  std::string text = command.path;
  for (const CLI::Option* argument : command.positionals) {
    std::string name = argument->get_name(true);
    text += argument->get_required() ? " " + name : " [" + name + "]";
  }
  return text;
}

}  // namespace vx
