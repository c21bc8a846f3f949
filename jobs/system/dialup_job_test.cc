/*
 * Runs the dial-up job against shell scripts that stand in for nmcli, mount and umount, so no real
 * connection or mount is touched. The scripts are reached through VX_ environment variables; they
 * append each call to one file and take their answers from small files the tests write. A test
 * sets stored values and answer files, runs the job, then compares its outcome, the recorded calls
 * and the debug log. Calls and log lines add up within a test, so checks that something did not
 * happen must come early enough.
 */
#include "jobs/system/dialup_job.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/handler_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A fake nmcli and umount/mount that record their arguments in one file and
// answer from files of the test: "active" lists the active connections,
// "up-fails" makes a dial fail, "down-code", "mount-code", "umount-code" set
// exit codes.
class DialupJobTest : public ::testing::Test {
 protected:
  DialupJobTest() : fixture_(At(2002, 4, 15, 10, 30, 0)) {
    fixture_.AddJob("Dial", {{"iJobType", "12"}, {"sRasServer", "Office"}});
    std::string dir = fixture_.home();
    // The script answers by its first argument for the version check and the listing, and by its
    // second for "up" and "down". A missing "active" file reads as no active connection, a missing
    // "down-code" as exit code 0.
    Script("nmcli",
           "case \"$1\" in\n"
           "  --version) exit 0 ;;\n"
           "  -t) cat '" +
               dir +
               "/active' 2>/dev/null; exit 0 ;;\n"
               "esac\n"
               "case \"$2\" in\n"
               "  up) [ -f '" +
               dir +
               "/up-fails' ] && { echo 'Error: Connection activation failed.' >&2;"
               " exit 4; }; exit 0 ;;\n"
               "  down) exit $(cat '" +
               dir +
               "/down-code' 2>/dev/null || echo 0) ;;\n"
               "esac\n");
    Script("mount", "exit $(cat '" + dir + "/mount-code' 2>/dev/null || echo 0)\n");
    Script("umount", "exit $(cat '" + dir + "/umount-code' 2>/dev/null || echo 0)\n");
  }
  // The environment belongs to the whole process, so variables left set would point later tests at
  // scripts of this test's folder.
  ~DialupJobTest() override {
    for (const char* v : {"VX_NMCLI", "VX_MOUNT", "VX_UMOUNT"}) unsetenv(v);
  }
  // Writes an executable script that records its name and arguments before `body` runs, so a call
  // that then fails is recorded too. echo joins the arguments with blanks, so the record does not
  // show where one ends.
  void Script(const std::string& name, const std::string& body) {
    std::string path = fixture_.home() + "/fake-" + name;
    WriteWholeFile(
        path, "#!/bin/sh\necho " + name + " \"$@\" >> '" + fixture_.home() + "/calls'\n" + body);
    chmod(path.c_str(), 0755);
    // "nmcli" gives VX_NMCLI, "umount" gives VX_UMOUNT; the destructor must list the same names.
    std::string variable = "VX_" + name;
    for (char& c : variable) c = static_cast<char>(toupper(c));
    setenv(variable.c_str(), path.c_str(), 1);
  }
  // An empty text still creates the file, which is all that "up-fails" needs, as the script only
  // tests that it exists.
  void Put(const std::string& name, const std::string& text) {
    WriteWholeFile(fixture_.home() + "/" + name, text);
  }
  void Values(std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.Set("TimedJobs\\Dial", values);
  }
  bool Run() {
    HandlerContext handler = fixture_.Context();
    return RunDialupJob(handler, JobRun{"Dial", 0, ""}) == JobOutcome::kSucceeded;
  }
  std::string Calls() { return ReadWholeFile(fixture_.home() + "/calls"); }
  std::string DebugLog() { return fixture_.DebugLog(); }

  HandlerFixture fixture_;
};

TEST_F(DialupJobTest, WithoutNmcliTheLibraryCannotBeLoaded) {
  // Replaces the path set by the constructor with one that does not exist, so not even the version
  // check can run.
  setenv("VX_NMCLI", "/nonexistent/nmcli", 1);
  EXPECT_FALSE(Run());
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/log/vxrun.log"),
              HasSubstr("(Dial)  failed. Unable to load RAS library: RASAPI32.DLL"));
}

TEST_F(DialupJobTest, ConnectDialsWithThePasswordInAFileAndMountsTheShare) {
  Values({{"sRasUserName", "me"},
          {"sRasPassword", "pw"},
          {"bRasConnect", "1"},
          {"sRasConnectLocal", "/mnt/o"},
          {"sRasConnectRemote", "\\\\fs\\data"}});
  EXPECT_TRUE(Run());
  std::string calls = Calls();
  // Matched only up to "dialup.", since the rest of the file name is not fixed by the test.
  EXPECT_THAT(calls, HasSubstr("nmcli connection up id Office passwd-file " + fixture_.home() +
                               "/run/dialup."));
  EXPECT_THAT(calls, HasSubstr("mount -t cifs -o credentials="));
  // The stored \\fs\data reaches mount with forward slashes, while the debug line below keeps the
  // stored form.
  EXPECT_THAT(calls, HasSubstr(" -- //fs/data /mnt/o\n"));
  EXPECT_THAT(calls, Not(HasSubstr("down")));
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  Starting RAS Connect job: Server: Office Username: me"));
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  connect. local: /mnt/o remote: \\\\fs\\data successful"));
}

// The three steps share one fixture. The first has to stay first: its check that no "up" was
// called would fail once a later step has dialled.
TEST_F(DialupJobTest, ConnectFailures) {
  {
    SCOPED_TRACE("already active in other letter case: nothing is dialled");
    Put("active", "OFFICE\n");
    EXPECT_FALSE(Run());
    EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Failed! Connection already active"));
    EXPECT_THAT(Calls(), Not(HasSubstr(" up ")));
    Put("active", "");
  }
  {
    SCOPED_TRACE("a failed dial logs the code and the text");
    // The script now exits with 4 and writes its text to stderr; both must appear in the debug
    // line.
    Put("up-fails", "");
    EXPECT_FALSE(Run());
    EXPECT_THAT(DebugLog(),
                HasSubstr("Debug:  Connection failed. 4 Error: Connection activation failed."));
    // Without this the next dial would fail as well and the share would never be tried.
    std::remove((fixture_.home() + "/up-fails").c_str());
  }
  {
    SCOPED_TRACE("a failed follow-up share hangs the new link up");
    // The dial succeeds and mount exits with 32, so the "down" call can only come from undoing the
    // link.
    Put("mount-code", "32");
    Values({{"bRasConnect", "1"}, {"sRasConnectLocal", "/mnt/o"}, {"sRasConnectRemote", "//fs/d"}});
    EXPECT_FALSE(Run());
    EXPECT_THAT(Calls(), HasSubstr("nmcli connection down id Office"));
    EXPECT_THAT(DebugLog(), HasSubstr("Debug:  connect. local: /mnt/o remote: //fs/d failed"));
  }
}

TEST_F(DialupJobTest, DisconnectDecidesByTheHangUpAlone) {
  // The rows cross the state of the link with the exit code of umount; the expected result follows
  // the link in each of them. Both 0 and 2 as iRasConnect must lead to the disconnect branch.
  const struct {
    const char* what;
    const char* ras_connect;
    const char* active;
    const char* umount_code;
    bool success;
  } kCases[] = {
      {"no active connection fails though the share went", "0", "", "0", false},
      {"share fails but the hang-up succeeds", "2", "office\n", "1", true},
      {"both succeed", "0", "Office\n", "0", true},
  };
  // Stored once for all rows; the loop replaces only iRasConnect and the two answer files.
  Values({{"bRasDisConnect", "1"}, {"sRasDisConnectLocal", "/mnt/o"}});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Values({{"iRasConnect", c.ras_connect}});
    Put("active", c.active);
    Put("umount-code", c.umount_code);
    EXPECT_EQ(Run(), c.success);
  }
  // These checks run after the loop and search what all three runs left together.
  EXPECT_THAT(Calls(), HasSubstr("umount --lazy -- /mnt/o"));
  // Lower case comes from the second row, where the listing says "office": the hang-up uses the
  // listed name, while the debug line names the stored "Office".
  EXPECT_THAT(Calls(), HasSubstr("nmcli connection down id office"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  disconnect. local: /mnt/o failed"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Successful disconnect on RAS: Office"));
}

}  // namespace
}  // namespace vx
