// What other local users can learn of the secrets that vxctl and vxsvc handle:
// the files they export, the command lines they run with and the memory of the
// processes that hold passwords.

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kJobKey[] = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Ftp";

class SecretsProcessTest : public ::testing::Test {
 protected:
  std::vector<std::string> Vxctl(std::vector<std::string> args) {
    args.insert(args.begin(), {VXCTL_PATH, "--home", home_.path()});
    return args;
  }
  // The command run by sh with `umask` set first; arguments pass as they are.
  static std::vector<std::string> WithUmask(const std::string& umask,
                                            std::vector<std::string> command) {
    command.insert(command.begin(), {"sh", "-c", "umask \"$0\" && exec \"$@\"", umask});
    return command;
  }
  // The command with `input` on its standard input.
  static std::vector<std::string> WithInput(const std::string& input,
                                            std::vector<std::string> command) {
    command.insert(command.begin(), {"sh", "-c", "printf '%s' \"$0\" | \"$@\"", input});
    return command;
  }

  TempDir home_;
};

// The permission bits in octal ("0644"); "" when there is no file.
std::string ModeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", info.st_mode & 07777);
  return text;
}

TEST_F(SecretsProcessTest, ExportFilesAreMode0600WhateverTheUmask) {
  ASSERT_EQ(RunToEnd(Vxctl({"reg", "set", kJobKey, "sFTPPassword", "stored-form"})), 0);
  struct Case {
    std::string what;
    std::vector<std::string> command;
  };
  for (const std::string umask : {"022", "000"}) {
    for (const Case& c : std::vector<Case>{
             {"reg export", {"reg", "export", kJobKey, home_.File("jobs.reg")}},
             {"export-jobs", {"export-jobs", home_.File("jobs.txt")}},
         }) {
      std::string file = c.command.back();
      // A world-readable file at the path is replaced, not reused with its mode.
      WriteWholeFile(file, "old");
      ASSERT_EQ(chmod(file.c_str(), 0644), 0);
      std::string err;
      ASSERT_EQ(RunToEnd(WithUmask(umask, Vxctl(c.command)), nullptr, &err), 0) << c.what << err;
      EXPECT_THAT(ReadWholeFile(file), Not(HasSubstr("old"))) << c.what;
      EXPECT_EQ(ModeOf(file), "0600") << c.what << " under umask " << umask;
    }
  }
}

TEST_F(SecretsProcessTest, ScrambleReadsThePasswordFromStandardInputNotItsArguments) {
  std::string from_stdin, err;
  ASSERT_EQ(RunToEnd(WithInput("s3cret-pw\n", Vxctl({"scramble"})), &from_stdin, &err), 0) << err;
  EXPECT_FALSE(from_stdin.empty());
  EXPECT_THAT(from_stdin, Not(HasSubstr("s3cret-pw")));
  // --set writes the same stored form into the store.
  ASSERT_EQ(
      RunToEnd(WithInput("s3cret-pw\n", Vxctl({"scramble", "--set", kJobKey, "sFTPPassword"})),
               nullptr, &err),
      0)
      << err;
  std::string stored;
  ASSERT_EQ(RunToEnd(Vxctl({"reg", "get", kJobKey, "sFTPPassword"}), &stored), 0);
  EXPECT_EQ(stored, from_stdin);
  // A password given as an argument is refused, and not repeated in the message.
  std::string out;
  EXPECT_EQ(RunToEnd(Vxctl({"scramble", "s3cret-pw"}), &out, &err), 2);
  EXPECT_EQ(out, "");
  EXPECT_THAT(err, HasSubstr("standard input"));
  EXPECT_THAT(err, Not(HasSubstr("s3cret-pw")));
}

// The kernel gives the /proc files of a process that may not be dumped to
// root:root, whatever the process's own user and group; those of a dumpable one
// belong to them. Run by root, the program gets a group of its own so that the
// two cases differ.
std::vector<std::string> OwnGroupWhenRoot(std::vector<std::string> command) {
  if (getuid() == 0) {
    command.insert(command.begin(), {"setpriv", "--regid=65534", "--clear-groups"});
  }
  return command;
}

void ExpectNotDumpable(const ChildProcess& process) {
  std::string proc = "/proc/" + std::to_string(process.pid());
  std::ifstream status(proc + "/status");
  std::string line, gid;
  while (std::getline(status, line)) {
    if (line.rfind("Gid:", 0) == 0) std::istringstream(line.substr(4)) >> gid;
  }
  ASSERT_TRUE(getuid() != 0 || gid == "65534") << "the program runs in a group of its own";
  struct stat info {};
  ASSERT_EQ(stat((proc + "/environ").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, 0u) << "the process can be dumped (its group is " << gid << ")";
}

TEST_F(SecretsProcessTest, RunningServiceCannotBeDumped) {
  ChildProcess service(OwnGroupWhenRoot({VXSVC_PATH, "--home", home_.path()}));
  std::string log_path = home_.File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(log_path).find("startup procedure") != std::string::npos; },
      30'000))
      << service.Stderr();
  ExpectNotDumpable(service);
}

TEST_F(SecretsProcessTest, RunningConsoleCannotBeDumped) {
  std::string err;
  ASSERT_EQ(RunToEnd(WithInput("console-pw\n", Vxctl({"serve", "--set-password"})), nullptr, &err),
            0)
      << err;
  ChildProcess console(OwnGroupWhenRoot(Vxctl({"serve", "--listen", "127.0.0.1:0"})));
  ASSERT_TRUE(WaitUntil(
      [&] { return console.Stdout().find("the console is at") != std::string::npos; }, 30'000))
      << console.Stderr();
  ExpectNotDumpable(console);
}

}  // namespace
}  // namespace vx
