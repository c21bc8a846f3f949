// vxctl as the job editor of a running vxsvc: a job added with `vxctl job
// add` runs without a restart, and one removed with `vxctl job remove` stops.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(JobEditorProcessTest, AddedJobRunsAndRemovedJobStops) {
  TempDir home;
  auto vxctl = [&](std::vector<std::string> args, std::string* out = nullptr) {
    return RunVxctl(home.path(), std::move(args), out);
  };
  ChildProcess service({VXSVC_PATH, "--home", home.path()});
  std::string log_path = home.File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(log_path).find("startup procedure") != std::string::npos; },
      30'000))
      << service.Stderr();

  std::string ticks = home.File("ticks.txt");
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(vxctl({"job", "add", "Tick", "--every", "2s", "--program", "/bin/sh", "--args",
                   "-c 'echo tick >> " + ticks + "'"}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return Lines(ReadWholeFile(ticks)) >= 1; }, 30'000))
      << ReadWholeFile(log_path);
  // Reported, never asserted: the target is a first run within three seconds.
  std::printf("first run %lld ms after job add\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));

  ASSERT_EQ(vxctl({"job", "remove", "Tick"}), 0);
  const std::string signal_key = "HKLM\\Software\\Brell Software\\Vantorix\\NT Service";
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::string out;
        return vxctl({"reg", "get", signal_key, "bNewJobsToRead"}, &out) == 0 && out == "0\n";
      },
      30'000))
      << "the service never took the change signal";
  // Runs of another every-2-seconds job show that time went on; a run of Tick
  // that began before the rebuild has ended by its second run.
  std::string marks = home.File("marks.txt");
  ASSERT_EQ(vxctl({"job", "add", "Mark", "--every", "2s", "--program", "/bin/sh", "--args",
                   "-c 'echo mark >> " + marks + "'"}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return Lines(ReadWholeFile(marks)) >= 2; }, 30'000))
      << ReadWholeFile(log_path);
  size_t after_removal = Lines(ReadWholeFile(ticks));
  ASSERT_TRUE(WaitUntil([&] { return Lines(ReadWholeFile(marks)) >= 4; }, 30'000))
      << ReadWholeFile(log_path);
  EXPECT_EQ(Lines(ReadWholeFile(ticks)), after_removal) << ReadWholeFile(log_path);

  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
}

}  // namespace
}  // namespace vx
