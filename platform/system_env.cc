/*
 * Implements the environment interface on the real machine by handing calls on to the platform's
 * free functions. Three methods do more than forward: sending by SMTP turns a result struct into a
 * Status, local mail builds a sendmail command, and opening the echo sender passes the object on
 * only if it came up well. No state is kept here between calls.
 */
#include "platform/system_env.h"

#include "platform/dialup_manager.h"
#include "platform/pause.h"
#include "platform/print_spooler.h"
#include "platform/run_command.h"
#include "platform/signal_process.h"
#include "platform/system_power.h"
#include "platform/window_list.h"

namespace vx {

// The vx:: prefix is needed here and in the forwarding methods below: inside the class the bare
// name finds the member first, which would call itself without end or fail to compile.
std::vector<ProcessEntry> SystemEnv::ListProcesses() { return vx::ListProcesses(); }

OwnProcess SystemEnv::CurrentProcess() { return vx::CurrentProcess(); }

Status SystemEnv::EndProcess(int pid, bool forced) { return vx::EndProcess(pid, forced); }

// make_unique never returns null, so a null check by the caller says nothing about whether the
// library could be loaded.
std::unique_ptr<SharedLibrary> SystemEnv::OpenLibrary(const std::string& name) {
  return std::make_unique<SharedLibrary>(name);
}

void SystemEnv::Pause(int milliseconds) { vx::Pause(milliseconds); }

std::string SystemEnv::ServiceUnitName(const std::string& computer,
                                       const std::string& display_name) {
  return vx::ServiceUnitName(computer, display_name);
}

bool SystemEnv::ServiceIsRunning(const std::string& computer, const std::string& unit) {
  return vx::ServiceIsRunning(computer, unit);
}

ServiceState SystemEnv::QueryServiceState(const std::string& computer, const std::string& unit) {
  return vx::QueryServiceState(computer, unit);
}

Status SystemEnv::RequestServiceChange(const std::string& computer, const std::string& unit,
                                       bool start) {
  return vx::RequestServiceChange(computer, unit, start);
}

Status SystemEnv::ConnectShare(const ShareConnection& share, const std::string& scratch_dir) {
  return vx::ConnectShare(share, scratch_dir);
}

Status SystemEnv::DisconnectShare(const std::string& target, bool force) {
  return vx::DisconnectShare(target, force);
}

bool SystemEnv::DialupAvailable() { return vx::DialupAvailable(); }

std::optional<std::vector<std::string>> SystemEnv::ActiveDialupConnections() {
  return vx::ActiveDialupConnections();
}

Status SystemEnv::DialConnection(const std::string& name, const std::string& password,
                                 const std::string& scratch_dir) {
  return vx::DialConnection(name, password, scratch_dir);
}

Status SystemEnv::HangUpConnection(const std::string& name) { return vx::HangUpConnection(name); }

Status SystemEnv::RequestShutdown(unsigned flags) { return vx::RequestShutdown(flags); }

Status SystemEnv::SendSmtp(const SmtpRequest& request, const std::function<void()>& pump) {
  // Only `sent` decides the outcome; the error text is used just when it is false. `pump` is
  // handed through for the sender to call.
  SmtpResult result = vx::SendSmtp(request, pump);
  return result.sent ? Status() : Status::Failure(result.error);
}

InputRunResult SystemEnv::SendLocalMail(const std::string& message) {
  // -t makes sendmail take the recipients from the message's own headers, so the message must
  // carry them. -oi keeps a line with a single dot from ending the input early, which would cut
  // off the rest of the text.
  return RunWithInput({ExternalCommand("sendmail"), "-t", "-oi"}, message);
}

std::vector<std::string> SystemEnv::TopLevelWindowTitles() { return vx::TopLevelWindowTitles(); }

Status SystemEnv::OpenEcho(std::unique_ptr<EchoSender>* echo) {
  auto system_echo = std::make_unique<IcmpEchoSender>();
  // The status is fetched before the move, since `system_echo` is null afterwards. On failure
  // `*echo` keeps what it held and the new sender is destroyed on return.
  Status status = system_echo->status();
  if (status.ok()) *echo = std::move(system_echo);
  return status;
}

std::string SystemEnv::DefaultPrinter() { return vx::DefaultPrinter(); }

Status SystemEnv::SubmitPdf(const std::string& printer, const std::string& path,
                            const std::string& title, int copies, const std::string& media) {
  return vx::SubmitPdf(printer, path, title, copies, media);
}

}  // namespace vx
