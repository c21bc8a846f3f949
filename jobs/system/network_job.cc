/*
 * Runs a job that connects or disconnects a network share or pings a host. RunNetworkJob builds a
 * NetworkJob for one run, picks the operation by the stored type and turns its bool into the job's
 * outcome. The operations read their values from the job's section of the store, act through
 * handler_.env and report to the log. A refused connect or an echo that cannot be opened is logged
 * even without debug.
 */
#include "jobs/system/network_job.h"

#include <memory>
#include <string>

#include "jobs/files/file_pass.h"
#include "jobs/system/credential_folder.h"
#include "platform/icmp_echo.h"
#include "store/brell_reg_ini_file.h"
#include "store/stored_password.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kBlanks[] = " \t\r\n";

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

class NetworkJob {
 public:
  NetworkJob(HandlerContext& handler, const std::string& job)
      : handler_(handler), job_(job), store_(handler.source, handler.job_group_key) {}

  // iNetJobType: 0 connect, 1 disconnect, 2 ping, anything else nothing.
  int32_t Type() { return ReadValue(store_, job_, values::kNetJobType); }

  bool Connect() {
    int32_t type = ReadValue(store_, job_, values::kNetJobResType);
    ShareConnection share{
        ReadValue(store_, job_, values::kNetJobLocal),
        ReadValue(store_, job_, values::kNetJobRemote),
        ReadValue(store_, job_, values::kNetJobUserName),
        ReadStoredPassword(handler_.source, store_, job_, values::kNetJobPassword)};
    // Type 2 is refused only together with a local name that is not blank; with a blank one it
    // goes on to ConnectShare.
    if (type == 2 && !Trim(share.local).empty()) {
      handler_.log.Log("Job  connect failed: Cannot be set when ResourseType is rtAny", job_);
      return false;
    }
    // Type 0 leaves this failure in place, so it ends with this message and no mount is tried.
    Status connected = Status::Failure("printer shares cannot be connected on this system");
    if (type != 0) {
      std::string folder = CredentialFolder(handler_);
      // Without a credential folder the share is not tried and the connect fails.
      connected = folder.empty() ? Status::Failure("") : handler_.env.ConnectShare(share, folder);
    }
    bool result = connected.ok();
    if (!result) handler_.log.Log("Job  connect failed: " + connected.message(), job_);
    // Names the share but leaves out the user name and password, which must not reach the log.
    Debug("Debug:  connect. local: " + share.local + " remote: " + share.remote +
          SuccessText(result));
    return result;
  }

  bool Disconnect() {
    std::string local = ReadValue(store_, job_, values::kNetJobLocal);
    std::string remote = ReadValue(store_, job_, values::kNetJobRemote);
    std::string trimmed = Trim(local);
    // A blank local name falls back to the remote one. The trimmed name goes to the system, while
    // the debug line shows the stored text.
    bool result = handler_.env
                      .DisconnectShare(trimmed.empty() ? remote : trimmed,
                                       ReadValue(store_, job_, values::kNetJobForce))
                      .ok();
    Debug("Debug:  disconnect. local: " + local + " remote: " + remote + SuccessText(result));
    return result;
  }

  bool Ping() {
    std::unique_ptr<EchoSender> echo;
    Status opened = handler_.env.OpenEcho(&echo);
    if (!opened.ok()) {
      handler_.log.Log("Job  ping failed: " + opened.message(), job_);
      return false;
    }
    std::string host = ReadValue(store_, job_, values::kNetJobRemote);
    int32_t timeout = ReadValue(store_, job_, values::kNetJobTimeout);
    int32_t attempts = ReadValue(store_, job_, values::kNetJobAttempts);
    bool result = false;
    // Zero or negative attempts skip the loop, so the ping fails without sending anything. With 3
    // attempts, a timeout followed by a reply sends two requests.
    for (int32_t attempt = 1; attempt <= attempts; ++attempt) {
      EchoOutcome outcome = echo->Send(host, timeout);
      // A host name that did not resolve has no address to show, so it gets just the attempt line
      // below.
      if (outcome.resolved) ReplyLine(outcome);
      result = outcome.replies == 1;
      Debug("Debug:  ping. remote: " + host + ", attempt: " + std::to_string(attempt) +
            SuccessText(result));
      if (result) break;
    }
    return result;
  }

 private:
  void Debug(const std::string& line) {
    if (handler_.debug) handler_.log.Log(line, job_);
  }

  // The echo interface's reply event, which names no job.
  void ReplyLine(const EchoOutcome& outcome) {
    if (!handler_.debug) return;
    if (outcome.replies >= 1) {
      handler_.log.Log("Debug:  ping. Received " + std::to_string(outcome.data_size) +
                           " bytes from " + outcome.address + " in " +
                           std::to_string(outcome.round_trip_ms) + " msecs",
                       "");
    } else {
      handler_.log.Log("Debug:  ping. Cannot ping host (" + outcome.address +
                           ") : " + EchoStatusText(outcome.status),
                       "");
    }
  }

  HandlerContext& handler_;
  // A reference to the run's job name, so a NetworkJob must not outlive the JobRun it was built
  // from.
  const std::string& job_;
  TBrellRegIniFile store_;
};

}  // namespace

JobOutcome RunNetworkJob(HandlerContext& handler, const JobRun& run) {
  NetworkJob job(handler, run.job_name);
  bool result = true;
  switch (job.Type()) {
    case 0:
      result = job.Connect();
      break;
    case 1:
      result = job.Disconnect();
      break;
    case 2:
      result = job.Ping();
      break;
    // An unknown type leaves result at true and so counts as success.
    default:
      break;
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
