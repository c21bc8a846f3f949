#ifndef VANTORIX_INSTALLER_UI_H_
#define VANTORIX_INSTALLER_UI_H_

#include <string_view>

namespace vx {

// What the installer shows the user: its confirmation question and its
// notices, each with the caption text. The stub uses the terminal
// (terminal_ui.h); tests record the calls.
class Ui {
 public:
  virtual ~Ui() = default;
  // Returns true only for a "Yes".
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
  virtual void Notify(std::string_view caption, std::string_view text) = 0;
};

}  // namespace vx

#endif  // VANTORIX_INSTALLER_UI_H_
