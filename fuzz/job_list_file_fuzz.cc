// libFuzzer target: the job list file reader, end to end into a real store.
// A file is imported whole or not at all: after a refused import the job group
// is as empty as it was before.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "followup/job_list_files.h"
#include "runtime/service_context.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace {

struct Setup {
  Setup() : clock(vx::At(2002, 4, 15, 10)), context(&clock, fixture.home()) {
    context.source = fixture.source();
    context.log = vx::LogWriter(context.source, &clock, fixture.home());
  }
  vx::StoreFixture fixture;
  vx::TempDir files;
  vx::FakeClock clock;
  vx::ServiceContext context;
};

std::vector<std::string> Jobs(vx::ServiceContext& context) {
  std::vector<std::string> names;
  vx::TBrellRegIniFile(context.source, context.JobGroupKey()).ListSubkeys(&names);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string path = setup.files.File("jobs.vxj");
  vx::WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  bool imported = vx::ImportJobListFile(setup.context, path, size % 2 == 1);
  if (!imported && !Jobs(setup.context).empty()) std::abort();
  vx::TBrellRegIniFile(setup.context.source, vx::kRootKey).EraseKey("TimedJobs");
  return 0;
}
