/*
 * Brings a dial-up connection up or takes it down, as the job's stored values say, and mounts or
 * unmounts a share along with it. Both directions ask ActiveConnection for the current state
 * before they act. On connecting, the dial and the share must both succeed; on disconnecting, the
 * hang-up alone decides.
 */
#include "jobs/system/dialup_job.h"

#include <optional>
#include <string>
#include <vector>

#include "jobs/system/credential_folder.h"
#include "platform/ascii.h"
#include "store/brell_reg_ini_file.h"
#include "store/stored_password.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The active connection of that name, letter case ignored; a failed listing
// counts as none.
std::optional<std::string> ActiveConnection(Env& env, const std::string& name) {
  // value_or returns the vector by value, and the loop keeps it alive while it runs. The result is
  // the listed spelling, not the one asked for: "Office" may return "office".
  for (const std::string& active :
       env.ActiveDialupConnections().value_or(std::vector<std::string>{})) {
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
  Env& env = handler.env;
  if (!env.DialupAvailable()) {
    handler.log.Log(" failed. Unable to load RAS library: RASAPI32.DLL", job);
    return JobOutcome::kFailed;
  }
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  std::string server = ReadValue(store, job, values::kRasServer);
  bool result = false;
  // Exactly 1 connects; 0, 2 and any other number take the disconnect branch.
  if (ReadValue(store, job, values::kRasConnect) == 1) {
    debug("Debug:  Starting RAS Connect job: Server: " + server +
          " Username: " + ReadValue(store, job, values::kRasUserName));
    // Checked before dialling, so a link somebody else brought up is neither dialled again nor
    // hung up by this job's failure handling.
    if (ActiveConnection(env, server)) {
      debug("Debug:  Failed! Connection already active");
      return JobOutcome::kFailed;
    }
    std::string folder = CredentialFolder(handler);
    Status dialled = env.DialConnection(
        server, ReadStoredPassword(handler.source, store, job, values::kRasPassword), folder);
    if (!dialled.ok()) {
      debug("Debug:  Connection failed. " + std::to_string(dialled.code()) + " " +
            dialled.message());
      // A link that came up halfway is never left behind.
      if (ActiveConnection(env, server)) (void)env.HangUpConnection(server);
      return JobOutcome::kFailed;
    }
    // The link is up, so the job counts as done unless the optional share below fails and turns
    // this back to false.
    result = true;
    if (ReadValue(store, job, values::kRasConnectShare)) {
      ShareConnection share{ReadValue(store, job, values::kRasConnectLocal),
                            ReadValue(store, job, values::kRasConnectRemote), "", ""};
      bool connected = env.ConnectShare(share, folder).ok();
      // A link without its share is of no use to the job, so it is hung up again; the outcome of
      // that hang-up changes nothing.
      if (!connected) {
        result = false;
        (void)env.HangUpConnection(server);
      }
      debug("Debug:  connect. local: " + share.local + " remote: " + share.remote +
            (connected ? " successful" : " failed"));
    }
  } else {
    // The share goes first, while the link that carries it is still up. Its failure is only logged
    // and does not keep the link from being hung up.
    if (ReadValue(store, job, values::kRasDisConnect)) {
      std::string local = ReadValue(store, job, values::kRasDisConnectLocal);
      bool disconnected = env.DisconnectShare(local, true).ok();
      debug("Debug:  disconnect. local: " + local + (disconnected ? " successful" : " failed"));
    }
    debug("Debug:  Starting RAS Disconnect job: Server: " + server);
    // With no active connection of that name `result` stays false, so disconnecting a link that is
    // already down fails the job.
    if (std::optional<std::string> active = ActiveConnection(env, server)) {
      // Uses the spelling from the listing, which can differ from the stored one in letter case.
      result = env.HangUpConnection(*active).ok();
      debug((result ? "Debug:  Successful disconnect on RAS: "
                    : "Debug:  Failed disconnect on RAS: ") +
            server);
    }
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
