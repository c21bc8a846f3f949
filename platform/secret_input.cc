/*
 * Reads one line from standard input, with the terminal's echo switched off around the read; input
 * that is not a terminal is read without touching any settings.
 */
#include "platform/secret_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace vx {

std::optional<std::string> ReadSecretLine() {
  termios saved{};
  bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  bool read = static_cast<bool>(std::getline(std::cin, line));
  // Done before the result is looked at, so the echo comes back at the end of input as well.
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter the user typed was not echoed either.
    std::cerr << "\n";
  }
  if (!read) return std::nullopt;
  // getline removes only the "\n", so a line sent as "abc\r\n" still ends in "\r" here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vx
