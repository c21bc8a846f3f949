/*
 * Exercises the scripted launcher from both sides. The first test runs a full script of starts,
 * exits, terminations and releases, and uses up every entry so that the destructor stays silent.
 * The second provokes the failures one by one, each inside EXPECT_NONFATAL_FAILURE, which demands
 * exactly one failure containing the given text.
 */
#include "testing/fake_process_launcher.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace vx {
namespace {

TEST(FakeProcessLauncherTest, PlaysTheScript) {
  FakeProcessLauncher launcher;
  ProcessHandle first = launcher.ExpectStart();
  // Sits between two successes to show that starts are answered in the order scripted: b fails,
  // while a and c get the handles of the first and third entries.
  launcher.ExpectStartFailure(ENOENT, "cannot start \"x\": No such file or directory");
  ProcessHandle third = launcher.ExpectStart();
  launcher.ExpectStartDetached();

  StartResult a = launcher.Start({.argv = {"sh", "-c", "exit 3"}});
  StartResult b = launcher.Start({.argv = {"x"}});
  StartResult c = launcher.Start({.argv = {"sleep", "9"}, .new_process_group = true});
  EXPECT_TRUE(launcher.StartDetached({.argv = {"mailer"}}).started);
  ASSERT_TRUE(a.started && c.started);
  EXPECT_EQ(a.handle, first);
  EXPECT_EQ(c.handle, third);
  EXPECT_FALSE(b.started);
  EXPECT_EQ(b.error_code, ENOENT);
  ASSERT_EQ(launcher.starts().size(), 3u);
  EXPECT_TRUE(launcher.starts()[2].new_process_group);
  EXPECT_EQ(launcher.detached_starts()[0].argv[0], "mailer");

  EXPECT_TRUE(launcher.QueryExit(first).still_active);
  launcher.Exit(first, 3);
  EXPECT_EQ(launcher.QueryExit(first).exit_code, 3u);
  EXPECT_FALSE(launcher.QueryExit(first).still_active);

  // Two entries queue up for the same handle. The refused one leaves the process active, so the
  // second can still end it with code 2.
  launcher.ExpectTerminate(third, 2, /*succeeds=*/false);
  launcher.ExpectTerminate(third, 2);
  EXPECT_FALSE(launcher.Terminate(third, 2));
  EXPECT_TRUE(launcher.QueryExit(third).still_active);
  EXPECT_TRUE(launcher.Terminate(third, 2));
  EXPECT_EQ(launcher.QueryExit(third).exit_code, 2u);

  // Both processes have ended, yet their handles count as open until released. The failed start
  // and the detached one hold none.
  EXPECT_EQ(launcher.open_handles(), 2u);
  launcher.Release(first);
  launcher.Release(third);
  EXPECT_TRUE(launcher.released(first));
  EXPECT_EQ(launcher.open_handles(), 0u);
  EXPECT_FALSE(launcher.QueryExit(0).queried);
  EXPECT_FALSE(launcher.Terminate(0, 1));
}

TEST(FakeProcessLauncherTest, FailsLoudlyOnWhatWasNotScripted) {
  FakeProcessLauncher launcher;
  // The argument with a space comes out quoted, which keeps argument boundaries visible in the
  // message.
  EXPECT_NONFATAL_FAILURE(launcher.Start({.argv = {"surprise", "a b"}}),
                          "unexpected Start(surprise 'a b')");
  EXPECT_NONFATAL_FAILURE(launcher.StartDetached({.argv = {"mail"}}), "unexpected StartDetached");
  EXPECT_NONFATAL_FAILURE(launcher.QueryExit(0x999), "handle never given out");
  ProcessHandle handle = launcher.ExpectStart();
  launcher.Start({.argv = {"p"}});
  EXPECT_NONFATAL_FAILURE(launcher.Terminate(handle, 1), "unexpected Terminate");
  launcher.ExpectTerminate(handle, 5);
  // The mismatched call still consumes the scripted entry, so the destructor has nothing to report
  // for this handle at the end of the test.
  EXPECT_NONFATAL_FAILURE(launcher.Terminate(handle, 6), "exit code");
  launcher.Release(handle);
  EXPECT_NONFATAL_FAILURE(launcher.QueryExit(handle), "already released");
  EXPECT_NONFATAL_FAILURE(launcher.Release(handle), "already released");
  // The inner block destroys the launcher while the macro is still listening, since this failure
  // comes from the destructor.
  EXPECT_NONFATAL_FAILURE(
      {
        FakeProcessLauncher unused;
        unused.ExpectStart();
      },
      "never made");
}

}  // namespace
}  // namespace vx
