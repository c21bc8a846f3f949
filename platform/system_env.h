#ifndef VANTORIX_PLATFORM_SYSTEM_ENV_H_
#define VANTORIX_PLATFORM_SYSTEM_ENV_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace vx {

// The machine itself: each method is the platform routine of the same name. The service and the
// tests of the real helpers ($VX_SYSTEMCTL, $VX_MOUNT, ... stand in for the commands) use it.
class SystemEnv : public Env {
 public:
  // `launcher` starts the detached programs; not owned, may be null for a caller that starts none.
  explicit SystemEnv(ProcessLauncher* launcher) : launcher_(launcher) {}

  std::vector<ProcessEntry> ListProcesses() override;
  OwnProcess CurrentProcess() override;
  Status EndProcess(int pid, bool forced) override;
  ProcessLauncher& Launcher() override { return *launcher_; }
  std::unique_ptr<SharedLibrary> OpenLibrary(const std::string& name) override;
  void Pause(int milliseconds) override;

  std::string ServiceUnitName(const std::string& computer,
                              const std::string& display_name) override;
  bool ServiceIsRunning(const std::string& computer, const std::string& unit) override;
  ServiceState QueryServiceState(const std::string& computer, const std::string& unit) override;
  Status RequestServiceChange(const std::string& computer, const std::string& unit,
                              bool start) override;

  Status ConnectShare(const ShareConnection& share, const std::string& scratch_dir) override;
  Status DisconnectShare(const std::string& target, bool force) override;
  bool DialupAvailable() override;
  std::optional<std::vector<std::string>> ActiveDialupConnections() override;
  Status DialConnection(const std::string& name, const std::string& password,
                        const std::string& scratch_dir) override;
  Status HangUpConnection(const std::string& name) override;

  Status RequestShutdown(unsigned flags) override;

  Status SendSmtp(const SmtpRequest& request, const std::function<void()>& pump) override;
  InputRunResult SendLocalMail(const std::string& message) override;

  std::vector<std::string> TopLevelWindowTitles() override;
  Status OpenEcho(std::unique_ptr<EchoSender>* echo) override;

  std::string DefaultPrinter() override;
  Status SubmitPdf(const std::string& printer, const std::string& path, const std::string& title,
                   int copies, const std::string& media) override;

 private:
  ProcessLauncher* launcher_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SYSTEM_ENV_H_
