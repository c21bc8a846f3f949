#include "jobs/system/dialup_job.h"

#include <optional>
#include <string>
#include <vector>

#include "jobs/system/network_job.h"
#include "platform/ascii.h"
#include "platform/dialup_manager.h"
#include "platform/network_share.h"
#include "store/brell_reg_ini_file.h"
#include "store/stored_password.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The active connection of that name, letter case ignored; a failed listing
// counts as none.
std::optional<std::string> ActiveConnection(const std::string& name) {
  for (const std::string& active : ActiveDialupConnections().value_or(std::vector<std::string>{})) {
    if (EqualsIgnoreAsciiCase(active, name)) return active;
  }
  return std::nullopt;
}

}  // namespace

JobOutcome RunDialupJob(HandlerContext& handler, const JobRun& run) {
  const std::string& job = run.job_name;
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job);
  };
  if (!DialupAvailable()) {
    handler.log.Log(" failed. Unable to load RAS library: RASAPI32.DLL", job);
    return JobOutcome::kFailed;
  }
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  std::string server = ReadValue(store, job, values::kRasServer);
  bool result = false;
  if (ReadValue(store, job, values::kRasConnect) == 1) {
    debug("Debug:  Starting RAS Connect job: Server: " + server +
          " Username: " + ReadValue(store, job, values::kRasUserName));
    if (ActiveConnection(server)) {
      debug("Debug:  Failed! Connection already active");
      return JobOutcome::kFailed;
    }
    std::string error_text;
    std::string folder = CredentialFolder(handler);
    int code =
        DialConnection(server, ReadStoredPassword(handler.source, store, job, values::kRasPassword),
                       folder, &error_text);
    if (code != 0) {
      debug("Debug:  Connection failed. " + std::to_string(code) + " " + error_text);
      // A link that came up halfway is never left behind.
      if (ActiveConnection(server)) HangUpConnection(server);
      return JobOutcome::kFailed;
    }
    result = true;
    if (ReadValue(store, job, values::kRasConnectShare)) {
      ShareConnection share{ReadValue(store, job, values::kRasConnectLocal),
                            ReadValue(store, job, values::kRasConnectRemote), "", ""};
      std::string error;
      bool connected = ConnectShare(share, folder, &error);
      if (!connected) {
        result = false;
        HangUpConnection(server);
      }
      debug("Debug:  connect. local: " + share.local + " remote: " + share.remote +
            (connected ? " successful" : " failed"));
    }
  } else {
    if (ReadValue(store, job, values::kRasDisConnect)) {
      std::string local = ReadValue(store, job, values::kRasDisConnectLocal);
      std::string error;
      bool disconnected = DisconnectShare(local, true, &error);
      debug("Debug:  disconnect. local: " + local + (disconnected ? " successful" : " failed"));
    }
    debug("Debug:  Starting RAS Disconnect job: Server: " + server);
    if (std::optional<std::string> active = ActiveConnection(server)) {
      result = HangUpConnection(*active);
      debug((result ? "Debug:  Successful disconnect on RAS: "
                    : "Debug:  Failed disconnect on RAS: ") +
            server);
    }
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
