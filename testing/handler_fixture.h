#ifndef VANTORIX_TESTING_HANDLER_FIXTURE_H_
#define VANTORIX_TESTING_HANDLER_FIXTURE_H_

#include <string>

#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "runtime/job_handler.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {

// What a job handler test needs around the handler: a home with its hives, a fake clock, the
// logs (debug lines on), and a HandlerContext on all of them.
class HandlerFixture : public StoreFixture {
 public:
  explicit HandlerFixture(LocalDateTime now = At(2002, 4, 14, 10, 5, 30))
      : clock_(now), log_(source(), &clock_, home()), operation_log_(source(), &clock_, home()) {
    log_.SetStartSettings("", true);
    Set("Config", {{"bSaveDebug", "1"}});
  }

  // A context for one handler run; `pump` counts its calls in pumps().
  HandlerContext Context() {
    return HandlerContext{source(), std::string(kRootKey) + "\\TimedJobs",
                          log_,     operation_log_,
                          clock_,   home(),
                          true,     [this] { ++pumps_; }};
  }

  FakeClock& clock() { return clock_; }
  int pumps() const { return pumps_; }
  std::string JobLog() const { return ReadWholeFile(home() + "/log/vxrun.log"); }
  std::string DebugLog() const { return ReadWholeFile(home() + "/log/vxdebug.log"); }

 private:
  FakeClock clock_;
  LogWriter log_;
  OperationLogWriter operation_log_;
  int pumps_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_HANDLER_FIXTURE_H_
