/*
 * Puts the installer's question and notices on a terminal descriptor, or on the error descriptor
 * when there is no terminal. Both dialogs build their text through Line, which filters control
 * characters, and send it with WriteAll. A question then reads one line back and lets IsYes judge
 * it, so whatever is not recognised counts as No.
 */
#include "installer/terminal_ui.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vx {
namespace {

// Each control byte becomes one "?", so the length stays the same. The unsigned cast matters where
// char is signed: UTF-8 bytes from 0x80 up would otherwise be negative, fall below 0x20 and be
// replaced.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

// write may accept only part of the text, so the accepted bytes are dropped and the rest is tried
// again.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody is left to read it
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::string Line(std::string_view caption, std::string_view text) {
  return Printable(caption) + ": " + Printable(text);
}

bool IsYes(std::string_view answer) {
  while (!answer.empty() && (answer.front() == ' ' || answer.front() == '\t')) {
    answer.remove_prefix(1);
  }
  while (!answer.empty() &&
         (answer.back() == ' ' || answer.back() == '\t' || answer.back() == '\r')) {
    answer.remove_suffix(1);
  }
  // Lengths 1 and 3 leave "y" and "yes" as the only matches for the loop below; "ye" would pass it
  // as a prefix and is stopped here.
  if (answer.size() != 1 && answer.size() != 3) return false;
  static constexpr std::string_view kYes = "yes";
  for (size_t i = 0; i < answer.size(); ++i) {
    // Setting bit 0x20 lowers ASCII capitals, so 'Y' (0x59) compares as 'y' (0x79).
    if ((answer[i] | 0x20) != kYes[i]) return false;
  }
  return true;
}

}  // namespace

// O_CLOEXEC keeps the descriptor out of programs the installer starts.
int OpenControllingTerminal() { return open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY); }

bool TerminalUi::AskYesNo(std::string_view caption, std::string_view text) {
  const std::string question = Line(caption, text) + " [y/N] ";
  if (terminal_fd_ < 0) {
    WriteAll(error_fd_, question + "n\n");
    return false;
  }
  WriteAll(terminal_fd_, question);
  std::string answer;
  const bool complete = ReadLine(&answer);
  // At end of input no Enter moved the cursor on, so the line is ended here. What was typed up to
  // then still counts as the answer.
  if (!complete) WriteAll(terminal_fd_, "\n");
  return IsYes(answer);
}

void TerminalUi::Notify(std::string_view caption, std::string_view text) {
  WriteAll(terminal_fd_ >= 0 ? terminal_fd_ : error_fd_, Line(caption, text) + "\n");
}

bool TerminalUi::ReadLine(std::string* line) {
  line->clear();
  for (;;) {
    char c;
    // Reading single bytes leaves everything after the newline unread for a later question.
    const ssize_t n = read(terminal_fd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    *line += c;
  }
}

}  // namespace vx
