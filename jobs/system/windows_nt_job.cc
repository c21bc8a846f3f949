/*
 * Carries out one of three actions for a job, chosen by its stored command type: a command on a
 * server or under a domain user, both through a companion library, or the start or stop of a
 * service. The library takes length-prefixed texts, so job values are packed into byte buffers
 * before the call. Both paths can take long and keep calling the handler's pump on the calling
 * thread while they wait. The service path polls up to a limit, while the library path runs on a
 * second thread and waits without one.
 */
#include "jobs/system/windows_nt_job.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "logs/log_paths.h"
#include "store/brell_reg_ini_file.h"
#include "store/stored_password.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The companion library's functions: short texts (a length byte, then up to 255
// characters), the hive handle value, the constants 0 and 1, the debug flag and,
// for SU, bSUTermShell.
using RExecFunction = bool (*)(const unsigned char* server, const unsigned char* user,
                               const unsigned char* password, const unsigned char* command,
                               const unsigned char* log_file, const unsigned char* job,
                               uint32_t hive, int32_t zero, int32_t one, bool debug);
using SuFunction = bool (*)(const unsigned char* domain, const unsigned char* user,
                            const unsigned char* password, const unsigned char* command,
                            const unsigned char* job, uint32_t hive, int32_t zero, int32_t one,
                            bool debug, bool term_shell);

// A length byte cannot hold more than 255, so longer text is cut. "abc" becomes 3, 'a', 'b', 'c',
// and empty text a single 0; no closing zero byte is added.
std::vector<unsigned char> ShortText(const std::string& text) {
  std::string cut = text.substr(0, 255);
  std::vector<unsigned char> bytes{static_cast<unsigned char>(cut.size())};
  bytes.insert(bytes.end(), cut.begin(), cut.end());
  return bytes;
}

// Both numbers lie above the int32_t range, hence the unsigned type. A hive other than the current
// user's gets the second.
uint32_t HiveHandle(Hive hive) { return hive == Hive::kCurrentUser ? 2147483649u : 2147483650u; }

// Waits while the unit is on its way, up to the limit, pumping between two
// looks; true when it ends in `wanted`.
bool WaitForState(HandlerContext& handler, const std::string& computer, const std::string& unit,
                  ServiceState wanted) {
  ServiceState state = handler.env.QueryServiceState(computer, unit);
  // waited adds up only the pauses, so time spent in the pump or in queries comes on top of the
  // limit.
  for (int waited = 0; state == ServiceState::kPending && waited < kServiceWaitLimitMs;
       waited += kServicePollMs) {
    handler.env.Pause(kServicePollMs);
    if (handler.pump) handler.pump();
    state = handler.env.QueryServiceState(computer, unit);
  }
  return state == wanted;
}

// For this command type the user name value holds the computer and the password value the
// service's name.
bool ServiceAction(HandlerContext& handler, TBrellRegIniFile& store, const std::string& job) {
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job);
  };
  std::string computer = ReadValue(store, job, values::kUserName);
  std::string unit =
      handler.env.ServiceUnitName(computer, ReadValue(store, job, values::kPassword));
  int action = ReadValue(store, job, values::kServiceAction);
  // An action other than 0 or 1 changes nothing and counts as success.
  if (action != 0 && action != 1) return true;
  bool start = action == 0;
  ServiceState done = start ? ServiceState::kRunning : ServiceState::kStopped;
  // A unit already in the wanted state gets no request, and the false returned here ends the job
  // as failed.
  if (handler.env.QueryServiceState(computer, unit) == done) {
    debug("Debug:  Service: " + unit + (start ? " is already running" : " is already stopped"));
    return false;
  }
  // The wait starts only once the request was accepted; a refused one fails at once.
  bool ok = handler.env.RequestServiceChange(computer, unit, start).ok() &&
            WaitForState(handler, computer, unit, done);
  if (start) {
    debug("Debug:  Service: " + unit +
          (ok ? " successfully started" : ": Unable to start service"));
  } else {
    debug("Debug:  Service: " + unit + (ok ? " successfully stopped" : ": Unable to stop service"));
  }
  return ok;
}

// Runs `call` beside the service thread, which keeps its seconds going through
// the handler's pump meanwhile: a remote command may take hours.
bool AwaitCall(HandlerContext& handler, const std::function<bool()>& call) {
  // The launch policy matters: with a deferred call wait_for would keep reporting deferred, never
  // ready, and the loop would not end.
  std::future<bool> result = std::async(std::launch::async, call);
  while (result.wait_for(std::chrono::milliseconds(kCompanionPollMs)) !=
         std::future_status::ready) {
    if (handler.pump) handler.pump();
  }
  return result.get();
}

bool CompanionCall(HandlerContext& handler, TBrellRegIniFile& store, const std::string& job,
                   bool rexec) {
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job);
  };
  std::string name = rexec ? "RExec" : "SU";
  debug("Debug:  " + name + ": loading dll");
  // The library must stay open until the call is over, since the function's code belongs to it;
  // AwaitCall returns only then.
  std::unique_ptr<SharedLibrary> library = handler.env.OpenLibrary(kCompanionLibrary);
  void* function = library->Find(rexec ? "WinNTRExecCommand" : "WinNTSUCommand");
  if (function == nullptr) {
    debug(std::string("Debug:  vxwnt.dll missing, ") + (rexec ? "REXEC" : "SU") + " unavailable!");
    return false;
  }
  debug("Debug:  " + name + ": calling function");
  // The texts stay in local buffers that the lambdas below capture by reference, which holds
  // because this function does not return before the call has finished.
  std::vector<unsigned char> user = ShortText(ReadValue(store, job, values::kUserName));
  std::vector<unsigned char> password =
      ShortText(ReadStoredPassword(handler.source, store, job, values::kPassword));
  std::vector<unsigned char> command = ShortText(ReadValue(store, job, values::kCommand));
  std::vector<unsigned char> job_name = ShortText(job);
  uint32_t hive = HiveHandle(handler.source.hive);
  // Copies: the call runs beside nested passes that use the handler.
  bool debug_on = handler.debug;
  if (rexec) {
    std::vector<unsigned char> server = ShortText(ReadValue(store, job, values::kRexecServer));
    // The companion library knows no home: it gets the log as a full path.
    std::vector<unsigned char> log_file = ShortText(
        LogFilePath(ReadValue(store, job, values::kRexecFile), kDefaultRexecLog, handler.home));
    return AwaitCall(handler, [&] {
      return reinterpret_cast<RExecFunction>(function)(server.data(), user.data(), password.data(),
                                                       command.data(), log_file.data(),
                                                       job_name.data(), hive, 0, 1, debug_on);
    });
  }
  std::vector<unsigned char> domain = ShortText(ReadValue(store, job, values::kSUDomain));
  bool term_shell = ReadValue(store, job, values::kSUTermShell);
  return AwaitCall(handler, [&] {
    return reinterpret_cast<SuFunction>(function)(domain.data(), user.data(), password.data(),
                                                  command.data(), job_name.data(), hive, 0, 1,
                                                  debug_on, term_shell);
  });
}

}  // namespace

JobOutcome RunWindowsNtJob(HandlerContext& handler, const JobRun& run) {
  const std::string& job = run.job_name;
  if (handler.debug) handler.log.Log("Debug:  Starting WinNT job logic block..", job);
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  int type = ReadValue(store, job, values::kNTCommandType);
  bool result = true;
  // Type 0 is RExec, 1 is SU and 2 a service action; another type does nothing and succeeds.
  if (type == 0 || type == 1) {
    result = CompanionCall(handler, store, job, type == 0);
  } else if (type == 2) {
    result = ServiceAction(handler, store, job);
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
