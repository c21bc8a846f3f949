#ifndef VANTORIX_CTL_BASH_COMPLETION_H_
#define VANTORIX_CTL_BASH_COMPLETION_H_

#include <CLI/CLI.hpp>

#include <string>

namespace vx {

// The bash completion script for vxctl (vxctl --bash-completion), written
// from the command definitions that --help prints: commands and options come
// from them; job names from "vxctl job list" of the home on the command line,
// value names from "vxctl values", asked when completing.
std::string VxctlBashCompletion(const CLI::App& app);

}  // namespace vx

#endif  // VANTORIX_CTL_BASH_COMPLETION_H_
