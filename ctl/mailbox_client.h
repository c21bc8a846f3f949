#ifndef VANTORIX_CTL_MAILBOX_CLIENT_H_
#define VANTORIX_CTL_MAILBOX_CLIENT_H_

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "store/store_source.h"

namespace vx {

// One command for the service's outside-control mailbox.
struct MailboxCommand {
  int32_t action = 0;
  std::string job_name;
  std::string param;
  std::optional<std::string> text;
  std::optional<int32_t> number;
  std::optional<bool> flag;
};

// The outcome of one mailbox command: the code SendMailboxCommand returns and
// what it means in words (without a program name).
struct MailboxAnswer {
  int code = 0;
  std::string text;
};

// Speaks the mailbox protocol from outside the service: refuses while the
// interface is off or another command is pending, writes the data values and
// then iAPIAction, waits until the service has set iAPIAction back to 0 and
// reads iLastError. Prints what the answer means. Returns 0 when the service
// carried the command out, 1 for an error code from the service, 2 when the
// command was refused before it was sent, 4 on a timeout.
int SendMailboxCommand(const StoreSource& source, const MailboxCommand& command, int timeout_ms,
                       std::ostream& out, std::ostream& err);

// The same, with the answer returned instead of printed.
MailboxAnswer CallMailbox(const StoreSource& source, const MailboxCommand& command, int timeout_ms);

// What an iLastError code means.
std::string MailboxErrorText(int32_t code);

}  // namespace vx

#endif  // VANTORIX_CTL_MAILBOX_CLIENT_H_
