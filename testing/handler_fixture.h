#ifndef VANTORIX_TESTING_HANDLER_FIXTURE_H_
#define VANTORIX_TESTING_HANDLER_FIXTURE_H_

#include <functional>
#include <string>

#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "platform/system_env.h"
#include "platform/trash.h"
#include "runtime/job_handler.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {

// What a job handler test needs around the handler: a home with its hives, a fake clock, the
// three logs (debug lines and every file-operation field on), a Trash of its own in the home
// (never the account's real one), and a HandlerContext on all of them. The context's environment
// is the machine itself (SystemEnv, without a launcher) until a test hands it a fake (UseEnv).
class HandlerFixture : public StoreFixture {
 public:
  explicit HandlerFixture(LocalDateTime now = At(2002, 4, 14, 10, 5, 30))
      : clock_(now),
        log_(source(), &clock_, home()),
        operation_log_(source(), &clock_, home()),
        trash_(home() + "/Trash", &clock_,
               [this](const std::string&) { return home() + "/no-such/top"; }) {
    log_.SetStartSettings("", true);
    Set("Config", {{"bSaveDebug", "1"},
                   {"bFTPLogDoFile", "1"},
                   {"bFTPLogJobName", "1"},
                   {"bFTPLogOpType", "1"},
                   {"bFTPLogSource", "1"},
                   {"bFTPLogTarget", "1"},
                   {"bFTPFilesize", "1"},
                   {"bFTPLogResult", "1"},
                   {"iFTPLogDelim", "2"}});
  }

  // A context for one handler run; `pump` counts its calls in pumps().
  HandlerContext Context(bool use_recycle_bin = false) {
    return HandlerContext{source(),
                          std::string(kRootKey) + "\\TimedJobs",
                          log_,
                          operation_log_,
                          clock_,
                          home(),
                          true,
                          [this] { ++pumps_; },
                          use_recycle_bin,
                          trash_,
                          *env_,
                          mail_,
                          log_emails_,
                          idle_reference_};
  }

  // The environment of every later Context(); not owned.
  void UseEnv(Env& env) { env_ = &env; }
  MailOptions& mail() { return mail_; }
  void set_log_emails(bool on) { log_emails_ = on; }
  LocalDateTime& idle_reference() { return idle_reference_; }

  FakeClock& clock() { return clock_; }
  const Trash& trash() const { return trash_; }
  int pumps() const { return pumps_; }
  std::string JobLog() const { return ReadWholeFile(home() + "/log/vxrun.log"); }
  std::string DebugLog() const { return ReadWholeFile(home() + "/log/vxdebug.log"); }
  std::string OperationLog() const { return ReadWholeFile(home() + "/log/ftpfile.log"); }

 private:
  FakeClock clock_;
  LogWriter log_;
  OperationLogWriter operation_log_;
  Trash trash_;
  SystemEnv system_env_{nullptr};
  Env* env_ = &system_env_;
  MailOptions mail_;
  bool log_emails_ = false;
  LocalDateTime idle_reference_{1899, 12, 30};
  int pumps_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_HANDLER_FIXTURE_H_
