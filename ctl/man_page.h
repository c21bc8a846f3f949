#ifndef VANTORIX_CTL_MAN_PAGE_H_
#define VANTORIX_CTL_MAN_PAGE_H_

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace vx {

// The vxctl(1) manual page in roff, written from the command definitions that
// --help prints (vxctl --man), so the page and the program cannot disagree.
std::string VxctlManPage(const CLI::App& app, std::string_view version);

}  // namespace vx

#endif  // VANTORIX_CTL_MAN_PAGE_H_
