#ifndef VANTORIX_TESTING_FAKE_ENV_H_
#define VANTORIX_TESTING_FAKE_ENV_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "testing/fake_process_launcher.h"

namespace vx {

// A machine that does nothing: every call is written down in calls() as "Name(arg, ...)" and
// answered by the test's function of the same name in snake_case. A call whose function the test
// did not set is one it did not expect: the test fails (ADD_FAILURE) and the call gets an empty
// answer (a failure for a Status). The launcher is a FakeProcessLauncher, which fails in its own
// way on starts the test did not script.
class FakeEnv : public Env {
 public:
  FakeEnv() = default;
  FakeEnv(const FakeEnv&) = delete;
  FakeEnv& operator=(const FakeEnv&) = delete;

  std::function<std::vector<ProcessEntry>()> list_processes;
  std::function<OwnProcess()> current_process;
  std::function<Status(int pid, bool forced)> end_process;
  std::function<std::unique_ptr<SharedLibrary>(const std::string& name)> open_library;
  std::function<void(int milliseconds)> pause;
  std::function<std::string(const std::string& computer, const std::string& display_name)>
      service_unit_name;
  std::function<bool(const std::string& computer, const std::string& unit)> service_is_running;
  std::function<ServiceState(const std::string& computer, const std::string& unit)>
      query_service_state;
  std::function<Status(const std::string& computer, const std::string& unit, bool start)>
      request_service_change;
  std::function<Status(const ShareConnection& share, const std::string& scratch_dir)> connect_share;
  std::function<Status(const std::string& target, bool force)> disconnect_share;
  std::function<bool()> dialup_available;
  std::function<std::optional<std::vector<std::string>>()> active_dialup_connections;
  std::function<Status(const std::string& name, const std::string& password,
                       const std::string& scratch_dir)>
      dial_connection;
  std::function<Status(const std::string& name)> hang_up_connection;
  std::function<Status(unsigned flags)> request_shutdown;
  std::function<Status(const SmtpRequest& request)> send_smtp;
  std::function<InputRunResult(const std::string& message)> send_local_mail;
  std::function<std::vector<std::string>()> top_level_window_titles;
  std::function<Status(std::unique_ptr<EchoSender>* echo)> open_echo;
  std::function<std::string()> default_printer;
  std::function<Status(const std::string& printer, const std::string& path,
                       const std::string& title, int copies, const std::string& media)>
      submit_pdf;

  // Every call so far, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  FakeProcessLauncher& fake_launcher() { return launcher_; }

  std::vector<ProcessEntry> ListProcesses() override;
  OwnProcess CurrentProcess() override;
  Status EndProcess(int pid, bool forced) override;
  ProcessLauncher& Launcher() override { return launcher_; }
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
  // Records the call; false, and a test failure, when the test set no answer for it.
  template <typename Function>
  bool Expected(const Function& answer, std::string call) {
    calls_.push_back(std::move(call));
    return Answerable(static_cast<bool>(answer));
  }
  bool Answerable(bool answer_set);

  std::vector<std::string> calls_;
  FakeProcessLauncher launcher_;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_FAKE_ENV_H_
