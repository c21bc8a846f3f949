// vxctl: the administrator's tool for a Vantorix home: reads and writes the
// store, and moves keys in and out as .reg files.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "ctl/reg_commands.h"
#include "ctl/scramble_command.h"
#include "platform/hive_set.h"
#include "platform/home_dir.h"

int main(int argc, char** argv) {
  CLI::App app{"Vantorix administration tool"};
  app.require_subcommand(1);
  std::string home_option;
  app.add_option("--home", home_option,
                 "Vantorix home directory (default: $VX_HOME or the standard home)");

  CLI::App* reg = app.add_subcommand("reg", "Read and write the configuration store");
  reg->require_subcommand(1);
  std::string key, name, value, file, type = "REG_SZ";
  bool regedit4 = false;

  CLI::App* get = reg->add_subcommand("get", "Print one value");
  get->add_option("KEY", key)->required();
  get->add_option("NAME", name)->required();

  CLI::App* set = reg->add_subcommand("set", "Write one value");
  set->add_option("KEY", key)->required();
  set->add_option("NAME", name)->required();
  set->add_option("VALUE", value)->required();
  set->add_option("--type", type, "REG_SZ (default), REG_EXPAND_SZ or REG_DWORD")
      ->check(CLI::IsMember({"REG_SZ", "REG_EXPAND_SZ", "REG_DWORD"}));

  CLI::App* remove = reg->add_subcommand("delete", "Delete a value, or a key with its whole tree");
  remove->add_option("KEY", key)->required();
  CLI::Option* remove_name = remove->add_option("NAME", name);

  CLI::App* list = reg->add_subcommand("list", "List a key's subkeys and values");
  list->add_option("KEY", key)->required();

  CLI::App* export_cmd = reg->add_subcommand("export", "Write a key's tree as a .reg file");
  export_cmd->add_option("KEY", key)->required();
  export_cmd->add_option("FILE", file, "File to write, - for standard output")->required();
  export_cmd->add_flag("--regedit4", regedit4, "Write the 8-bit REGEDIT4 format");

  CLI::App* import_cmd = reg->add_subcommand("import", "Apply a .reg file, all of it or nothing");
  import_cmd->add_option("FILE", file, "File to read, - for standard input")->required();

  CLI::App* scramble = app.add_subcommand(
      "scramble", "Print the stored form of a password, as the service reads it back");
  std::string text;
  std::vector<std::string> set_target;
  scramble->add_option("TEXT", text)->required();
  scramble->add_option("--set", set_target, "KEY NAME: write it into the store instead")
      ->expected(2);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int code = app.exit(error);
    return code == 0 ? vx::kExitOk : vx::kExitUsage;
  }

  std::string home = vx::ResolveHome(home_option);
  std::string error;
  if (!vx::EnsureDirectory(home, &error)) {
    std::cerr << "vxctl: cannot use home " << error << "\n";
    return vx::kExitUsage;
  }
  vx::HiveSet hives(home);
  vx::RegCommands commands(&hives, std::cout, std::cerr);
  if (scramble->parsed()) {
    bool set = set_target.size() == 2;
    return vx::ScrambleCommand(home, &hives, text, set ? &set_target[0] : nullptr,
                               set ? &set_target[1] : nullptr, std::cout, std::cerr);
  }
  if (get->parsed()) return commands.Get(key, name);
  if (set->parsed()) return commands.Set(key, name, value, type);
  if (remove->parsed()) return commands.Delete(key, remove_name->count() > 0 ? &name : nullptr);
  if (list->parsed()) return commands.List(key);
  if (export_cmd->parsed()) {
    return commands.Export(key, file,
                           regedit4 ? vx::RegFileFormat::kRegedit4 : vx::RegFileFormat::kVersion5);
  }
  return commands.Import(file);
}
