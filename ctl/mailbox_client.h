#ifndef VANTORIX_CTL_MAILBOX_CLIENT_H_
#define VANTORIX_CTL_MAILBOX_CLIENT_H_

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "store/brell_reg_ini_file.h"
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
  // Refused, with the reason, when the service is not running: a job's start
  // or hold means nothing to a service that is not there to carry it out.
  // Without it the command waits in the mailbox for the service's next start.
  bool needs_running_service = false;
};

// The outcome of one mailbox command: the code SendMailboxCommand returns and
// what it means in words (without a program name).
struct MailboxAnswer {
  int code = 0;
  std::string text;
};

// Whether the service runs: it says it is active and the process it names
// lives (the flag alone outlives a killed service).
bool ServiceRuns(TBrellRegIniFile& root);

// Speaks the mailbox protocol from outside the service: refuses while the
// interface is off, the service is not running (when the command needs it) or
// another command is pending, writes the data values and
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
