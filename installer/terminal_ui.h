#ifndef VANTORIX_INSTALLER_TERMINAL_UI_H_
#define VANTORIX_INSTALLER_TERMINAL_UI_H_

#include <string>
#include <string_view>

#include "installer/ui.h"

namespace vx {

// The installer's dialogs on a terminal. The question is asked on the
// controlling terminal and answered by a line: "y" or "yes" in any case is
// Yes, anything else (an empty line, end of input) is No. Notices go to the
// terminal too. Without a terminal, notices go to stderr and the question is
// written there with the answer "n", so an unattended run creates nothing.
//
// Every line has the form "<caption>: <text>"; control characters in the
// packed texts are shown as "?" so that they cannot drive the terminal.
class TerminalUi : public Ui {
 public:
  // `terminal_fd` is read and written for the dialogs, or -1 for none;
  // `error_fd` takes the notices when there is no terminal. Neither is closed.
  TerminalUi(int terminal_fd, int error_fd) : terminal_fd_(terminal_fd), error_fd_(error_fd) {}

  bool AskYesNo(std::string_view caption, std::string_view text) override;
  void Notify(std::string_view caption, std::string_view text) override;

 private:
  bool ReadLine(std::string* line);

  int terminal_fd_;
  int error_fd_;
};

// Opens the controlling terminal for reading and writing; -1 when there is none.
int OpenControllingTerminal();

}  // namespace vx

#endif  // VANTORIX_INSTALLER_TERMINAL_UI_H_
