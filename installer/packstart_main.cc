// packstart: the self-extracting installer stub. Its texts and payload are
// the resource block that packstart-pack appends to this executable.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "installer/file_times.h"
#include "installer/installer.h"
#include "installer/resources.h"
#include "installer/terminal_ui.h"
#include "vantorix_version.h"

int main(int argc, char** argv) {
  // The command line is ignored, but for a lone --version (an installer's own
  // setup program never needs that word), and every outcome exits 0: the
  // outcome is told to the user, not to a caller.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("packstart (Vantorix) %s\n", vx::kVersionText);
    return 0;
  }
  vx::MappedFile self;
  vx::ResourceView resources;
  if (self.Open("/proc/self/exe") != 0 ||
      vx::ReadResources(self.bytes(), &resources) != vx::ResourceState::kPresent) {
    std::fputs("packstart: this program carries no installer data\n", stderr);
    return 0;
  }
  const int terminal = vx::OpenControllingTerminal();
  vx::TerminalUi ui(terminal, STDERR_FILENO);
  vx::InstallerOptions options;
  options.system_temp = vx::SystemTemporaryDirectory();
  options.bias_seconds = vx::LocalTimeBiasSeconds(std::time(nullptr));
  vx::Installer(resources, &ui, options).Run();
  if (terminal >= 0) close(terminal);
  return 0;
}
