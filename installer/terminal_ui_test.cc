/*
 * Runs TerminalUi against a socket pair in place of a terminal and against a pipe in place of
 * stderr, then compares the exact bytes shown. The order is fixed: the input is typed first, the
 * dialog runs to its end, and only then is its output collected. This works in a single thread
 * because the short texts fit in the kernel's buffers.
 */
#include "installer/terminal_ui.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

// Plays the terminal through a socket pair: what the user types is written
// (and the typing ended) before the dialog, what the dialog shows is read
// after it.
class FakeTerminal {
 public:
  // The first descriptor is the dialog's end and the second the user's. Data written to one is
  // read from the other, as both directions are open.
  FakeTerminal() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_); }
  ~FakeTerminal() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int dialog_fd() const { return fds_[0]; }
  void Type(std::string_view input) {
    (void)!write(fds_[1], input.data(), input.size());
    // Ending the typing turns a missing newline into end of input; otherwise ReadLine would wait
    // forever. It also means that Type works once per terminal.
    shutdown(fds_[1], SHUT_WR);
  }
  std::string Shown() {
    // Closing the dialog's sending side gives the loop below its end of output. No dialog can
    // write to this terminal afterwards.
    shutdown(fds_[0], SHUT_WR);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds_[1], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  int fds_[2];
};

struct AnswerCase {
  const char* typed;
  bool yes;
};

TEST(TerminalUiTest, OnlyYIsYes) {
  // Besides plain answers, the table covers case, surrounding blanks, a carriage return and input
  // without a newline. "n\ny\n" shows that only the first line is judged.
  const AnswerCase cases[] = {
      {"y\n", true},   {"Y\n", true},     {"yes\n", true}, {" YeS \r\n", true}, {"y", true},
      {"n\n", false},  {"\n", false},     {"", false},     {"yess\n", false},   {"ja\n", false},
      {"no\n", false}, {"n\ny\n", false}, {"ye\n", false}, {"y es\n", false},
  };
  for (const AnswerCase& c : cases) {
    FakeTerminal terminal;
    terminal.Type(c.typed);
    TerminalUi ui(terminal.dialog_fd(), -1);
    EXPECT_EQ(ui.AskYesNo("Caption", "Go?"), c.yes) << c.typed;
  }
}

TEST(TerminalUiTest, ShowsCaptionAndTextOnTheTerminal) {
  FakeTerminal terminal;
  terminal.Type("y\n");
  TerminalUi ui(terminal.dialog_fd(), -1);
  ui.AskYesNo("Setup - Stashly 4.51", "Continue?");
  ui.Notify("Setup - Stashly 4.51", "Setup failed.");
  // A socket does not echo, so the typed "y" and its newline are absent and the notice follows the
  // question on the same line.
  EXPECT_EQ(terminal.Shown(),
            "Setup - Stashly 4.51: Continue? [y/N] Setup - Stashly 4.51: Setup failed.\n");
}

TEST(TerminalUiTest, WithoutATerminalNoticesGoToStderrAndTheAnswerIsNo) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  TerminalUi ui(-1, pipe_fds[1]);
  EXPECT_FALSE(ui.AskYesNo("Cap", "Install?"));
  ui.Notify("Cap", "Invalid TEMP directory.");
  // With the last writer closed, the read below returns at once even if nothing had been written.
  close(pipe_fds[1]);
  char buffer[256];
  const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
  close(pipe_fds[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0),
            "Cap: Install? [y/N] n\nCap: Invalid TEMP directory.\n");
}

TEST(TerminalUiTest, ControlCharactersCannotDriveTheTerminal) {
  FakeTerminal terminal;
  TerminalUi ui(terminal.dialog_fd(), -1);
  ui.Notify("A\x1b]0;title\x07", "clear\x1b[2J\r\nnow\x7f");
  EXPECT_EQ(terminal.Shown(), "A?]0;title?: clear?[2J??now?\n");
}

}  // namespace
}  // namespace vx
