#include "ctl/bash_completion.h"

#include <set>

#include "ctl/command_tree.h"

namespace vx {
namespace {

// What an argument of a command names, by its placeholder: "job", "value",
// "file" or "" for free text.
std::string ArgumentKind(const std::string& path, const std::string& name) {
  if (name == "JOB" || (name == "NAME" && path.rfind("job ", 0) == 0)) return "job";
  if (name == "VALUE-NAME" || (name == "NAME" && path == "service reload")) {
    return "value";
  }
  if (name == "FILE") return "file";
  return "";
}

// The same for an option's value.
std::string OptionValueKind(const std::string& name) {
  if (name == "--job") return "job";
  if (name == "--home") return "dir";
  if (name == "--tls-cert" || name == "--tls-key") return "file";
  return "";
}

constexpr char kDriver[] = R"sh(
_vxctl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local path='' word kind='' i args=0
  local -a home=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      if [[ -n $(_vxctl_option_value "$word") ]]; then
        [[ $word == --home ]] && home=(--home "${COMP_WORDS[i + 1]}")
        ((i++))
      fi
    elif ((args == 0)) && [[ " $(_vxctl_words "$path") " == *" $word "* ]]; then
      path=${path:+$path }$word
    else
      ((args++))
    fi
  done
  if [[ $prev == -* ]] && [[ -n $(_vxctl_option_value "$prev") ]]; then
    kind=$(_vxctl_option_value "$prev")
  elif [[ $cur == -* ]]; then
    kind=words
  else
    kind=$(_vxctl_argument "$path" "$args")
    [[ -z $kind && $args == 0 ]] && kind=words
  fi
  local IFS=$'\n'
  case $kind in
    words) COMPREPLY=($(compgen -W "$(_vxctl_words "$path" | tr ' ' '\n')" -- "$cur")) ;;
    job) COMPREPLY=($(compgen -W "$(vxctl "${home[@]}" job list 2>/dev/null | cut -f1)" -- "$cur")) ;;
    value) COMPREPLY=($(compgen -W "$(vxctl values 2>/dev/null | cut -f1)" -- "$cur")) ;;
    file) compopt -o filenames; COMPREPLY=($(compgen -f -- "$cur")) ;;
    dir) compopt -o filenames; COMPREPLY=($(compgen -d -- "$cur")) ;;
    *) COMPREPLY=() ;;
  esac
  if [[ $kind == job || $kind == value ]]; then
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=$(printf '%q' "${COMPREPLY[i]}"); done
  fi
}
complete -F _vxctl vxctl
)sh";

}  // namespace

std::string VxctlBashCompletion(const CLI::App& app) {
  std::vector<CommandEntry> tree = CommandTree(app);
  std::string words, arguments;
  std::set<std::string> value_options;
  for (const CommandEntry& command : tree) {
    std::string list;
    for (const std::string& sub : command.subcommands) list += (list.empty() ? "" : " ") + sub;
    for (const CLI::Option* option : command.options) {
      for (const std::string& name : option->get_lnames()) {
        list += (list.empty() ? "--" : " --") + name;
        if (TakesValue(*option)) value_options.insert("--" + name);
      }
    }
    words += "    '" + command.path + "') echo '" + list + "' ;;\n";
    for (size_t i = 0; i < command.positionals.size(); ++i) {
      std::string kind = ArgumentKind(command.path, command.positionals[i]->get_name(true));
      if (!kind.empty()) {
        arguments += "    '" + command.path + " " + std::to_string(i) + "') echo " + kind + " ;;\n";
      }
    }
  }
  std::string option_values;
  for (const std::string& name : value_options) {
    std::string kind = OptionValueKind(name);
    option_values += "    " + name + ") echo " + (kind.empty() ? "text" : kind) + " ;;\n";
  }
  return "# bash completion for vxctl, written by \"vxctl --bash-completion\" from its command\n"
         "# definitions; do not edit.\n\n"
         "# The subcommands and options that may follow a command.\n"
         "_vxctl_words() {\n  case \"$1\" in\n" +
         words +
         "  esac\n}\n\n"
         "# What argument $2 (from 0) of command $1 names: job, value or file.\n"
         "_vxctl_argument() {\n  case \"$1 $2\" in\n" +
         arguments +
         "  esac\n}\n\n"
         "# What an option's value names; nothing for a flag.\n"
         "_vxctl_option_value() {\n  case \"$1\" in\n" +
         option_values + "  esac\n}\n" + kDriver;
}

}  // namespace vx
