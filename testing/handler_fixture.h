#ifndef VANTORIX_TESTING_HANDLER_FIXTURE_H_
#define VANTORIX_TESTING_HANDLER_FIXTURE_H_

#include <functional>
#include <string>

#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "platform/trash.h"
#include "runtime/job_handler.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {

// What a job handler test needs around the handler: a home with its hives, a fake clock, the
// three logs (debug lines and every file-operation field on), a Trash of its own in the home
// (never the account's real one), and a HandlerContext on all of them.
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
                          trash_};
  }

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
  int pumps_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_HANDLER_FIXTURE_H_
