#ifndef VANTORIX_PLATFORM_ENV_H_
#define VANTORIX_PLATFORM_ENV_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/icmp_echo.h"
#include "platform/network_share.h"
#include "platform/own_process.h"
#include "platform/process_launcher.h"
#include "platform/process_list.h"
#include "platform/run_with_input.h"
#include "platform/service_manager.h"
#include "platform/shared_library.h"
#include "platform/smtp_client.h"
#include "platform/status.h"

namespace vx {

// Everything a job handler asks of the operating system beyond its files: processes and signals,
// the service manager, shares and dial-up links, power, the mail transports, window titles, ICMP
// echo and printing. Handlers reach the system only through the Env of their HandlerContext, so a
// test can stand in for the whole machine: SystemEnv (platform/system_env) is the real one, built
// on the platform routines named beside each method; testing/fake_env records every call and fails
// the test on one it was not told to expect.
//
// Every method is called from the service thread; each documents its failure as the platform
// routine behind it does.
class Env {
 public:
  virtual ~Env() = default;

  // Processes and signals (platform/process_list, own_process, signal_process,
  // process_launcher, shared_library, pause).
  virtual std::vector<ProcessEntry> ListProcesses() = 0;
  virtual OwnProcess CurrentProcess() = 0;
  virtual Status EndProcess(int pid, bool forced) = 0;
  // Starts the detached programs (the custom mailer); owned elsewhere.
  virtual ProcessLauncher& Launcher() = 0;
  // The library `name` loaded by the loader's rules; check loaded() or Find().
  virtual std::unique_ptr<SharedLibrary> OpenLibrary(const std::string& name) = 0;
  // Holds the service thread for `milliseconds`.
  virtual void Pause(int milliseconds) = 0;

  // The service manager (platform/service_manager).
  virtual std::string ServiceUnitName(const std::string& computer,
                                      const std::string& display_name) = 0;
  virtual bool ServiceIsRunning(const std::string& computer, const std::string& unit) = 0;
  virtual ServiceState QueryServiceState(const std::string& computer, const std::string& unit) = 0;
  virtual Status RequestServiceChange(const std::string& computer, const std::string& unit,
                                      bool start) = 0;

  // Shares and dial-up links (platform/network_share, dialup_manager).
  virtual Status ConnectShare(const ShareConnection& share, const std::string& scratch_dir) = 0;
  virtual Status DisconnectShare(const std::string& target, bool force) = 0;
  virtual bool DialupAvailable() = 0;
  virtual std::optional<std::vector<std::string>> ActiveDialupConnections() = 0;
  virtual Status DialConnection(const std::string& name, const std::string& password,
                                const std::string& scratch_dir) = 0;
  virtual Status HangUpConnection(const std::string& name) = 0;

  // Power (platform/system_power): `flags` are the kShutdown* bits.
  virtual Status RequestShutdown(unsigned flags) = 0;

  // The mail transports: one SMTP dialogue (platform/smtp_client; the failure's message is the
  // client's error text), and one message handed to the local mail system on sendmail's
  // standard input (`sendmail -t -oi`, $VX_SENDMAIL standing in for it).
  virtual Status SendSmtp(const SmtpRequest& request, const std::function<void()>& pump) = 0;
  virtual InputRunResult SendLocalMail(const std::string& message) = 0;

  // The titles of the display's top-level windows (platform/window_list).
  virtual std::vector<std::string> TopLevelWindowTitles() = 0;

  // Opens the system's ICMP echo (platform/icmp_echo); on failure `echo` stays empty.
  virtual Status OpenEcho(std::unique_ptr<EchoSender>* echo) = 0;

  // Printing (platform/print_spooler).
  virtual std::string DefaultPrinter() = 0;
  virtual Status SubmitPdf(const std::string& printer, const std::string& path,
                           const std::string& title, int copies, const std::string& media) = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_ENV_H_
