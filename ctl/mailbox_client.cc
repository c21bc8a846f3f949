/*
 * Passes a command to the running service through values in the store and waits for the outcome.
 * CallMailbox checks that commands are allowed and that the mailbox is free, writes the command,
 * and polls until the service sets the action back to 0. SendMailboxCommand prints the answer and
 * returns its code: 0 for success, 1 for an error the service reported, 2 for a refusal or a store
 * error, 4 for a timeout.
 */
#include "ctl/mailbox_client.h"

#include <chrono>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/process_identity.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";
constexpr int kPollMs = 50;

}  // namespace

std::string MailboxErrorText(int32_t code) {
  switch (code) {
    case 0:
      return "carried out";
    case 1:
      return "no job name given";
    case 2:
      return "the job is not in the job list";
    case 3:
      return "no value name given";
    case 4:
      return "no file name given";
    case 5:
      return "the file does not exist";
    case 6:
      return "the file was not read";
    case 7:
      return "a value the command needed has a wrong type in the store (see the job log)";
    case 8:
      return "standby: only standby services of the job group are running, none active; "
             "the command was not carried out";
    default:
      return "unknown error code " + std::to_string(code);
  }
}

// The flag alone does not count: it can outlive a process that ended without clearing it, so the
// recorded process must be alive as well.
bool ServiceRuns(TBrellRegIniFile& root) {
  return SafeReadValue(root, kNtService, values::kServiceActive) &&
         IsProcessAlive(SafeReadValue(root, kNtService, values::kServiceProcess));
}

MailboxAnswer CallMailbox(const StoreSource& source, const MailboxCommand& command,
                          int timeout_ms) {
  TBrellRegIniFile store(source, kRootKey);
  try {
    if (!ReadValue(store, kConfig, values::kAllowSvcAPIInterface)) {
      return {2,
              "the service's outside-control interface is off "
              "(set Config\\bAllowSvcAPIInterface to 1 to allow commands)"};
    }
    if (command.needs_running_service && !ServiceRuns(store)) {
      return {2,
              "the service is not running, so nothing was sent "
              "(start it with: systemctl start Mainform)"};
    }
    // The mailbox's key is itself a setting, so it is read anew for each command.
    std::string key = ReadValue(store, kConfig, values::kSvcAPIInterface);
    // An action other than 0 belongs to a command not yet taken, and writing now would replace its
    // parameters.
    if (int32_t pending = ReadValue(store, key, values::kAPIAction); pending != 0) {
      return {2, "another command (action " + std::to_string(pending) +
                     ") is still waiting for the service; try again later"};
    }
    store.WriteText(key, "sAPIJobName", command.job_name);
    store.WriteText(key, "sAPIParam", command.param);
    // Optional values are written only when the command has them; otherwise the store keeps what
    // it held.
    if (command.text) store.WriteText(key, "sAPIsData", *command.text);
    if (command.number) store.WriteNumber(key, "iAPIiData", *command.number);
    if (command.flag) store.WriteFlag(key, "bAPIbData", *command.flag);
    // The action goes last: the service acts on it as soon as it sees it.
    store.WriteNumber(key, "iAPIAction", command.action);
    // The steady clock keeps the wait right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (ReadValue(store, key, values::kAPIAction) != 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        std::ostringstream seconds;
        // A stream prints 1500 ms as "1.5" and 5000 ms as "5", without trailing zeros.
        seconds << timeout_ms / 1000.0;
        return {4, "the service did not take the command within " + seconds.str() +
                       " s (is it running?); the command stays in the mailbox"};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // Read only after the action is back at 0; before that the code could still be that of an
    // earlier command.
    int32_t code = ReadValue(store, key, values::kLastError);
    return {code == 0 ? 0 : 1, MailboxErrorText(code)};
  } catch (const ERegistryException& error) {
    // This also covers an error while waiting, when the action has already been written.
    return {2, error.what()};
  }
}

int SendMailboxCommand(const StoreSource& source, const MailboxCommand& command, int timeout_ms,
                       std::ostream& out, std::ostream& err) {
  MailboxAnswer answer = CallMailbox(source, command, timeout_ms);
  if (answer.code == 0) {
    out << answer.text << "\n";
  } else {
    err << "vxctl: " << answer.text << "\n";
  }
  return answer.code;
}

}  // namespace vx
