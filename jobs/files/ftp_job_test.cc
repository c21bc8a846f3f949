// The FTP job through its handler against a real FTP server on 127.0.0.1, with its values in a
// real store.

#include "jobs/files/ftp_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "store/password_scramble.h"
#include "testing/ftp_test_server.h"
#include "testing/handler_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using Values = std::vector<std::pair<std::string, std::string>>;

// Each test gets its own server, store and home folder. A test may call Run more than once: the
// values it set stay in the store between runs, so a later call names just what changes. The six
// values that RunAgainst writes itself are the exception, since it resets them at the start of
// each run.
class FtpJobTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so fixture_.home() can be used here although
  // fixture_ is declared further down.
  FtpJobTest() { fs::create_directory(Local("")); }

  // Local("") keeps its trailing slash, which lets a test pass it as an existing target folder.
  std::string Local(const std::string& name) const { return fixture_.home() + "/local/" + name; }
  std::string Remote(const std::string& name) const { return server_.root() + "/" + name; }

  // Runs the job "J" with the server's values and these; true when it succeeded.
  bool Run(const Values& values) { return RunAgainst(server_, values); }
  bool RunAgainst(const FtpTestServer& server, const Values& values) {
    // These go in first so that the caller's values, written afterwards, win: {"bFTPPassive", "0"}
    // replaces the "1" here. The password is stored scrambled, the form in which the job expects
    // to find it.
    fixture_.Set("TimedJobs\\J", {{"sJobName", "J"},
                                  {"sFTPServer", "127.0.0.1"},
                                  {"iFTPPort", std::to_string(server.port())},
                                  {"sFTPUserId", "tester"},
                                  {"sFTPPassword", ScrambleForStore(password_, ScrambleKey{})},
                                  {"bFTPPassive", "1"}});
    fixture_.Set("Config", {{"bFTPLogDoFTP", "1"}});
    // Each pair is written by itself and must leave the other values of the job in place.
    for (const auto& [name, value] : values) fixture_.Set("TimedJobs\\J", {{name, value}});
    HandlerContext context = fixture_.Context();
    return RunFtpJob(context, JobRun{"J", 0, ""}) == JobOutcome::kSucceeded;
  }
  // The CR LF pins the end of the message as well, so a longer log line that merely starts with
  // the same text does not match.
  std::string JobLine(const std::string& message) const { return "(J) " + message + "\r\n"; }

  // Read at each run, so a test that wants a refused login changes it before calling Run.
  std::string password_ = "secret";
  FtpTestServer server_;
  HandlerFixture fixture_;
};

// Two files and two targets give four uploads. A source may go only after its last target has been
// served: deleting it after "/one" would leave nothing to send to "/two".
TEST_F(FtpJobTest, UploadsTwoFilesIntoTwoTargetsAndDeletesTheSourcesAfterTheLast) {
  WriteWholeFile(Local("a.txt"), "alpha");
  WriteWholeFile(Local("b.txt"), "beta");
  fs::create_directories(Remote("one"));
  fs::create_directories(Remote("two"));
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "1"},
                   {"sFTPFile0", Local("a.txt")},
                   {"sFTPFile1", Local("b.txt")},
                   {"sFTPTarget0", "/one"},
                   {"sFTPTarget1", "/two"},
                   {"sFTPTarget2", "<nil>"},
                   {"sFTPTarget3", "never"},
                   {"bFTPDeleteSource", "1"}}));
  // The whole tree is compared, so a folder "never" would show up: "<nil>" in slot 2 ends the
  // target list although slot 3 holds a value.
  EXPECT_EQ(TreeOf(server_.root()), (std::vector<std::string>{"one", "one/a.txt", "one/b.txt",
                                                              "two", "two/a.txt", "two/b.txt"}));
  EXPECT_EQ(ReadWholeFile(Remote("two/b.txt")), "beta");
  EXPECT_EQ(TreeOf(Local("")), std::vector<std::string>{});
  std::string debug = fixture_.DebugLog();
  EXPECT_THAT(debug, HasSubstr("Debug:  FTP: Connected"));
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug:  FTP connected to: 127.0.0.1")));
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug:  FTP set directory: /one successful")));
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug:  FTP successful upload of file: " + Local("b.txt") +
                                       " to: /two")));
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr(JobLine("Job . Source file: " + Local("a.txt") + " deleted")));
  // The job needs the plain password to log in, yet it must not reach this log, nor the operation
  // log checked below.
  EXPECT_THAT(debug, Not(HasSubstr("secret")));
  std::string operations = fixture_.OperationLog();
  EXPECT_THAT(operations, HasSubstr(Local("a.txt")));
  // The target field is the folder text and the local path joined as they stand.
  EXPECT_THAT(operations, HasSubstr("\tFTP Send\t" + Local("b.txt") + "\t/two" + Local("b.txt") +
                                    "\t?\tsuccess\t\r\n"));
  // The transfers ran the pump.
  EXPECT_GT(fixture_.pumps(), 0);
  EXPECT_THAT(operations, Not(HasSubstr("secret")));
}

TEST_F(FtpJobTest, OneTargetSetsTheFolderOnceForTwoFiles) {
  WriteWholeFile(Local("a.txt"), "alpha");
  WriteWholeFile(Local("b.txt"), "beta");
  fs::create_directories(Remote("one"));
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "1"},
                   {"sFTPFile0", Local("a.txt")},
                   {"sFTPFile1", Local("b.txt")},
                   {"sFTPTarget0", "one"}}));
  EXPECT_EQ(TreeOf(Remote("one")), (std::vector<std::string>{"a.txt", "b.txt"}));
  std::string debug = fixture_.DebugLog();
  // The first and the last position differ as soon as the line appears twice, which is what
  // setting the folder again for b.txt would cause.
  EXPECT_EQ(debug.find("FTP set directory"), debug.rfind("FTP set directory"));
}

TEST_F(FtpJobTest, PatternUploadCreatesTheTargetAndAFailedFileKeepsEverySource) {
  WriteWholeFile(Local("a.txt"), "alpha");
  WriteWholeFile(Local("b.txt"), "beta");
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "1"},
                   {"sFTPFile0", Local("*.txt")},
                   {"sFTPTarget0", "New"},
                   {"bFTPCreateTarget", "1"},
                   {"iTargetCase", "2"}}));
  // The folder is created in lower case ("New" becomes "new"), while iTargetCase 2 turns the file
  // names into upper case ("a.txt" becomes "A.TXT").
  EXPECT_EQ(TreeOf(Remote("new")), (std::vector<std::string>{"A.TXT", "B.TXT"}));

  // The server refuses to overwrite a file with a folder of the same name.
  fs::create_directories(Remote("new/A.TXT.d"));
  // A folder now takes the name B.TXT, so b.txt cannot be stored there while a.txt still can.
  fs::remove(Remote("new/B.TXT"));
  fs::create_directories(Remote("new/B.TXT"));
  // The upload mode, the pattern and iTargetCase are still in the store from the first run. One
  // failed file out of two must keep both sources, a.txt included.
  EXPECT_FALSE(Run({{"sFTPTarget0", "new"}, {"bFTPDeleteSource", "1"}}));
  EXPECT_EQ(TreeOf(Local("")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug: . File: " + Local("b.txt") + " upload failed")));
}

TEST_F(FtpJobTest, DownloadsAPatternAndASingleFileThenDeletesTheSources) {
  // A folder whose name fits "*.txt": the pattern must neither download nor delete it, which is
  // why just one received file is counted below.
  fs::create_directories(Remote("in/folder.txt"));
  WriteWholeFile(Remote("in/x.txt"), "ex");
  WriteWholeFile(Remote("in/y.dat"), "why");
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "0"},
                   {"sServerDir", "in"},
                   {"sFTPFile0", "*.txt"},
                   {"sFTPFile1", "y.dat"},
                   {"sFTPTarget0", Local("got")},
                   {"bFTPCreateTarget", "1"},
                   {"bFTPDeleteSource", "1"}}));
  EXPECT_EQ(TreeOf(Local("got")), (std::vector<std::string>{"x.txt", "y.dat"}));
  EXPECT_EQ(ReadWholeFile(Local("got/y.dat")), "why");
  EXPECT_EQ(TreeOf(Remote("in")), std::vector<std::string>{"folder.txt"});
  std::string debug = fixture_.DebugLog();
  EXPECT_THAT(debug,
              HasSubstr(JobLine("Debug:  FTP (main) file rcv: *.txt successful, 1 files rcvd")));
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug:  FTP (comp) Getfile: x.txt successful.")));
  EXPECT_THAT(
      debug,
      HasSubstr(JobLine("Debug:  Download to last target. Source file: y.dat deleted, cnt=1")));
  // The operation log joins folder and name as they stand: "in" and "y.dat" give "iny.dat".
  EXPECT_THAT(fixture_.OperationLog(), HasSubstr("iny.dat"));
}

TEST_F(FtpJobTest, APatternMatchingOnlyFoldersSucceedsAndOneMatchingNothingFails) {
  fs::create_directories(Remote("in/sub.txt"));
  // Without iFTPGetOrSend the job downloads. The pattern matches the folder sub.txt alone, so
  // there is nothing to fetch, but something matched and the run succeeds.
  EXPECT_TRUE(Run({{"sServerDir", "in"}, {"sFTPFile0", "*.txt"}, {"sFTPTarget0", Local("")}}));
  WriteWholeFile(Remote("in/keep.dat"), "k");
  // The server folder and the target carry over from the run above. Nothing matches "*.log", so
  // the run fails, and even with bFTPDeleteSource on, keep.dat has to survive.
  EXPECT_FALSE(Run({{"sFTPFile0", "*.log"}, {"bFTPDeleteSource", "1"}}));
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr(JobLine("Debug:  FTP (main) file rcv: *.log failed")));
  EXPECT_TRUE(fs::exists(Remote("in/keep.dat")));
  EXPECT_THAT(fixture_.JobLog(), Not(HasSubstr("Source file")));
}

// MLSD puts exactly one space between the facts and the name, so a further blank belongs to the
// name. LIST output comes in columns, where a leading blank is easily taken for padding.
TEST_F(FtpJobTest, ListsWithMlsdWhereTheServerOffersItSoNamesKeepLeadingBlanks) {
  fs::create_directories(Remote("in/sub.txt"));
  WriteWholeFile(Remote("in/ lead.txt"), "lead");
  WriteWholeFile(Remote("in/plain.txt"), "plain");
  EXPECT_TRUE(Run({{"sServerDir", "in"}, {"sFTPFile0", "*.txt"}, {"sFTPTarget0", Local("")}}));
  EXPECT_EQ(TreeOf(Local("")), (std::vector<std::string>{" lead.txt", "plain.txt"}));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP (main) file rcv: *.txt successful, 2 files rcvd")));
}

// Name and entry type have to come from the LIST text here: the blank inside "a file.txt" must
// survive, and sub.txt must be recognised as a folder.
TEST_F(FtpJobTest, ListsWithListWhereTheServerHasNoMlsd) {
  FtpTestServer list_only("list");
  fs::create_directories(list_only.root() + "/in/sub.txt");
  WriteWholeFile(list_only.root() + "/in/a file.txt", "spaced");
  WriteWholeFile(list_only.root() + "/in/other.dat", "other");
  EXPECT_TRUE(RunAgainst(list_only,
                         {{"iFTPGetOrSend", "2"}, {"sServerDir", "in"}, {"sFTPFile0", "*.dat"}}));
  // The first run deleted other.dat. This one keeps its sServerDir "in" and switches to
  // downloading.
  EXPECT_TRUE(RunAgainst(
      list_only, {{"iFTPGetOrSend", "0"}, {"sFTPFile0", "*.txt"}, {"sFTPTarget0", Local("")}}));
  EXPECT_EQ(TreeOf(Local("")), std::vector<std::string>{"a file.txt"});
  EXPECT_EQ(TreeOf(list_only.root() + "/in"), (std::vector<std::string>{"a file.txt", "sub.txt"}));
}

// Targets play no part when deleting. A second pass for "y" would find no "*.log" left, so the
// pattern has to be handled once, which the comparison of find and rfind checks.
TEST_F(FtpJobTest, DeleteModeDeletesEachEntryOnceWhateverTheTargets) {
  fs::create_directories(Remote("in"));
  WriteWholeFile(Remote("in/a.log"), "a");
  WriteWholeFile(Remote("in/b.log"), "b");
  WriteWholeFile(Remote("in/c.txt"), "c");
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "2"},
                   {"sServerDir", "in"},
                   {"sFTPFile0", "*.log"},
                   {"sFTPTarget0", "x"},
                   {"sFTPTarget1", "y"}}));
  EXPECT_EQ(TreeOf(Remote("in")), std::vector<std::string>{"c.txt"});
  std::string debug = fixture_.DebugLog();
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug:  FTP (comp) deletefile: in/a.log successful.")));
  EXPECT_EQ(debug.find("FTP (main) successful delete of file: *.log"),
            debug.rfind("FTP (main) successful delete of file: *.log"));
  // Still delete mode in folder "in". A plain name that the server does not have is a failure and
  // gets its line in the job log.
  EXPECT_FALSE(Run({{"sFTPFile0", "gone.log"}}));
  EXPECT_THAT(fixture_.JobLog(), HasSubstr(JobLine("Job . File: gone.log not deleted")));
}

TEST_F(FtpJobTest, AsciiModeDownloadsTextWithLineFeedsAndBinaryModeKeepsTheBytes) {
  WriteWholeFile(Remote("text.txt"), "one\r\ntwo\r\n");
  EXPECT_TRUE(Run({{"iFTPXFerMode", "1"},
                   {"sFTPFile0", "*.txt"},
                   {"sFTPTarget0", Local("a")},
                   {"bFTPCreateTarget", "1"}}));
  // Each CR LF pair arrives as a single LF, so the 10 bytes on the server become 8 here.
  EXPECT_EQ(ReadWholeFile(Local("a/text.txt")), "one\ntwo\n");
  // bFTPCreateTarget is still on, so the folder "b" is made as well. Binary mode has to keep all
  // 10 bytes.
  EXPECT_TRUE(Run({{"iFTPXFerMode", "0"}, {"sFTPFile0", "text.txt"}, {"sFTPTarget0", Local("b")}}));
  EXPECT_EQ(ReadWholeFile(Local("b/text.txt")), "one\r\ntwo\r\n");
}

TEST_F(FtpJobTest, AnOtherHostTypeJoinsTheFolderAndTheNameWithoutASlash) {
  fs::create_directories(Remote("in"));
  WriteWholeFile(Remote("in/a.log"), "a");
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "2"},
                   {"iFTPHostType", "1"},
                   {"sServerDir", "in"},
                   {"sFTPFile0", "*.log"}}));
  // The log line below shows "in" and "a.log" joined to "ina.log", yet the file that goes is
  // in/a.log, as the empty folder proves.
  EXPECT_EQ(TreeOf(Remote("in")), std::vector<std::string>{});
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP (comp) deletefile: ina.log successful.")));
}

TEST_F(FtpJobTest, ModeThreeConnectsTransfersNothingAndSucceeds) {
  WriteWholeFile(Local("a.txt"), "alpha");
  WriteWholeFile(Remote("b.txt"), "beta");
  // Both a local and a remote file are named, so a transfer in either direction would show in one
  // of the two trees. bFTPDeleteSource is on to show that without a transfer nothing is deleted
  // either.
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "3"},
                   {"sFTPFile0", Local("a.txt")},
                   {"sFTPFile1", "b.txt"},
                   {"sFTPTarget0", Local("")},
                   {"bFTPDeleteSource", "1"}}));
  EXPECT_EQ(TreeOf(Local("")), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(TreeOf(server_.root()), std::vector<std::string>{"b.txt"});
  std::string debug = fixture_.DebugLog();
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug:  FTP connected to: 127.0.0.1")));
  EXPECT_THAT(debug, HasSubstr("Debug:  FTP: No connection"));
  EXPECT_EQ(fixture_.OperationLog(), "");
}

TEST_F(FtpJobTest, TheProxyCarriesTheConnectionOnlyWithResolveTwo) {
  FtpTestServer proxy("proxy");
  WriteWholeFile(Local("a.txt"), "alpha");
  std::string proxy_name = "127.0.0.1:" + std::to_string(proxy.port());
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "1"},
                   {"sFTPFile0", Local("a.txt")},
                   {"sFTPProxy", proxy_name},
                   {"iFTPResolve", "1"}}));
  // A proxy is configured, but with iFTPResolve 1 the server has to be reached directly.
  EXPECT_EQ(proxy.Connects(), "");
  // The upload mode and the proxy name are still stored, so iFTPResolve is what brings the proxy
  // into play.
  EXPECT_TRUE(Run({{"iFTPResolve", "2"},
                   {"sFTPFile0", Local("a.txt")},
                   {"sFTPTarget0", "sub"},
                   {"bFTPCreateTarget", "1"}}));
  EXPECT_EQ(ReadWholeFile(Remote("sub/a.txt")), "alpha");
  // The control connection first, then each passive data connection.
  std::string control = "127.0.0.1:" + std::to_string(server_.port()) + "\n";
  // The expected text includes the line end, so a longer port number that starts with the same
  // digits cannot match.
  EXPECT_TRUE(proxy.Connects().starts_with(control)) << proxy.Connects();
  // Text beyond the first line means that at least one data connection went through the proxy too.
  EXPECT_GT(proxy.Connects().size(), control.size());
}

TEST_F(FtpJobTest, UniqueDatedFoldersOnBothSides) {
  WriteWholeFile(Local("a.txt"), "alpha");
  WriteWholeFile(Local("b.txt"), "beta");
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "1"},
                   {"sFTPFile0", Local("a.txt")},
                   {"sFTPFile1", Local("b.txt")},
                   {"sFTPTarget0", "out"},
                   {"bFTPUniqueTarget", "1"}}));
  // Both files share the folder made for the run; a new folder for each file would add a second
  // one here. Neither run sets bFTPCreateTarget, yet the missing parent folder is made as well.
  EXPECT_EQ(TreeOf(Remote("out")),
            (std::vector<std::string>{"0204140", "0204140/a.txt", "0204140/b.txt"}));

  WriteWholeFile(Remote("c.txt"), "see");
  // bFTPUniqueTarget stays on from the upload. Slot 1 still holds the local path of b.txt and has
  // to be overwritten, or this run would ask the server for that file.
  EXPECT_TRUE(Run({{"iFTPGetOrSend", "0"},
                   {"sFTPFile0", "c.txt"},
                   {"sFTPFile1", ""},
                   {"sFTPTarget0", Local("in")}}));
  // The local folder name is one digit longer than the remote one: "02041400" against "0204140".
  EXPECT_EQ(TreeOf(Local("in")), (std::vector<std::string>{"02041400", "02041400/c.txt"}));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP created unique dir: /" + Local("in/02041400/"))));
}

TEST_F(FtpJobTest, SubfoldersUploadLevelByLevelInActiveMode) {
  fs::create_directories(Local("tree/Sub/Deeper"));
  fs::create_directories(Remote("up"));
  WriteWholeFile(Local("tree/top.txt"), "top");
  WriteWholeFile(Local("tree/Sub/inner.txt"), "inner");
  WriteWholeFile(Local("tree/Sub/Deeper/d.txt"), "deep");
  // This replaces the passive setting from RunAgainst, so here the server opens the data
  // connections towards the job.
  EXPECT_TRUE(Run({{"bFTPPassive", "0"},
                   {"iFTPGetOrSend", "1"},
                   {"sFTPFile0", Local("tree/*.*")},
                   {"sFTPTarget0", "/up"},
                   {"bFTPDoSubDirs", "1"}}));
  // Folders that cannot be entered are made in lower case.
  EXPECT_EQ(TreeOf(Remote("up")), (std::vector<std::string>{"sub", "sub/deeper", "sub/deeper/d.txt",
                                                            "sub/inner.txt", "top.txt"}));
  EXPECT_EQ(ReadWholeFile(Remote("up/sub/deeper/d.txt")), "deep");
  // The folder is logged by its own name, "deeper", and not by its path "sub/deeper".
  EXPECT_THAT(fixture_.OperationLog(), HasSubstr("\tFTP CrDir\tdeeper\t \t"));
}

TEST_F(FtpJobTest, AWrongPasswordFailsAtConnect) {
  password_ = "wrong";
  WriteWholeFile(Local("a.txt"), "alpha");
  // The server is reachable and only the login is refused, but the job reports this as a failed
  // connection too.
  EXPECT_FALSE(Run({{"iFTPGetOrSend", "1"}, {"sFTPFile0", Local("a.txt")}}));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP connection failed to: 127.0.0.1")));
  EXPECT_EQ(TreeOf(server_.root()), std::vector<std::string>{});
}

TEST_F(FtpJobTest, ExplicitTlsChecksTheCertificateUnlessInsecureTlsIsOn) {
  FtpTestServer tls("tls");
  WriteWholeFile(Local("a.txt"), "alpha");
  Values upload = {{"iFTPGetOrSend", "1"}, {"sFTPFile0", Local("a.txt")}, {"iFTPSecurity", "1"}};
  EXPECT_FALSE(RunAgainst(tls, upload)) << "a self-signed certificate is not trusted";
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP connection failed to: 127.0.0.1")));
  EXPECT_EQ(TreeOf(tls.root()), std::vector<std::string>{});

  // The failed run left its values in the store, and this switch is the sole change. Its success
  // therefore shows that the certificate alone stopped the first run.
  EXPECT_TRUE(RunAgainst(tls, {{"bFTPInsecureTLS", "1"}}));
  EXPECT_EQ(ReadWholeFile(tls.root() + "/a.txt"), "alpha");
  // Listings and downloads go through protected data connections as well.
  EXPECT_TRUE(RunAgainst(tls, {{"iFTPGetOrSend", "0"},
                               {"sFTPFile0", "*.txt"},
                               {"sFTPTarget0", Local("back")},
                               {"bFTPCreateTarget", "1"}}));
  EXPECT_EQ(ReadWholeFile(Local("back/a.txt")), "alpha");
}

TEST_F(FtpJobTest, APlainLoginToAServerThatRequiresTlsFailsAtConnect) {
  FtpTestServer tls("tls");
  WriteWholeFile(Local("a.txt"), "alpha");
  // iFTPSecurity is not set, so the job tries to log in without TLS and is turned away before any
  // file is sent.
  EXPECT_FALSE(RunAgainst(tls, {{"iFTPGetOrSend", "1"}, {"sFTPFile0", Local("a.txt")}}));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP connection failed to: 127.0.0.1")));
  EXPECT_EQ(TreeOf(tls.root()), std::vector<std::string>{});
}

TEST_F(FtpJobTest, ExplicitTlsRequiredFailsAgainstAServerWithoutIt) {
  WriteWholeFile(Local("a.txt"), "alpha");
  // bFTPInsecureTLS is on, so a certificate cannot be the cause of the failure. The server offers
  // no TLS at all, and the job must not fall back to sending the password and the file in the
  // clear.
  EXPECT_FALSE(Run({{"iFTPGetOrSend", "1"},
                    {"sFTPFile0", Local("a.txt")},
                    {"iFTPSecurity", "1"},
                    {"bFTPInsecureTLS", "1"}}));
  EXPECT_EQ(TreeOf(server_.root()), std::vector<std::string>{});
}

// With iFTPSecurity 2 the TLS handshake starts as soon as the connection is open, before the
// server's greeting. Explicit TLS instead begins in the clear and switches over by a command.
TEST_F(FtpJobTest, ImplicitTlsSpeaksTlsFromTheFirstByte) {
  FtpTestServer ftps("ftps");
  WriteWholeFile(Local("a.txt"), "alpha");
  Values upload = {{"iFTPGetOrSend", "1"}, {"sFTPFile0", Local("a.txt")}, {"iFTPSecurity", "2"}};
  EXPECT_FALSE(RunAgainst(ftps, upload)) << "a self-signed certificate is not trusted";
  EXPECT_TRUE(RunAgainst(ftps, {{"bFTPInsecureTLS", "1"}}));
  EXPECT_EQ(ReadWholeFile(ftps.root() + "/a.txt"), "alpha");
}

// An FTP client waits for the server to speak first. Without a time limit the job would wait for a
// greeting that never comes, and this test would hang.
TEST_F(FtpJobTest, AServerThatNeverGreetsFailsWithinTheConnectionTimeout) {
  FtpTestServer silent("silent");
  WriteWholeFile(Local("a.txt"), "alpha");
  EXPECT_FALSE(RunAgainst(silent, {{"iFTPGetOrSend", "1"}, {"sFTPFile0", Local("a.txt")}}));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug:  FTP connection failed to: 127.0.0.1")));
  EXPECT_EQ(TreeOf(Local("")), std::vector<std::string>{"a.txt"});
}

TEST_F(FtpJobTest, ADroppedDataConnectionFailsTheDownloadAndKeepsTheLocalFile) {
  FtpTestServer dropping("drop");
  WriteWholeFile(dropping.root() + "/big.bin", std::string(100'000, 'x'));
  // An earlier local copy. A download that opened its final name for writing straight away would
  // have destroyed "before" by the time the connection drops.
  WriteWholeFile(Local("big.bin"), "before");
  EXPECT_FALSE(RunAgainst(dropping, {{"sFTPFile0", "big.bin"}, {"sFTPTarget0", Local("")}}));
  EXPECT_THAT(fixture_.JobLog(), HasSubstr(JobLine("Job . File: big.bin not downloaded")));
  EXPECT_THAT(fixture_.OperationLog(), HasSubstr("\tFTP Recv\tbig.bin\t"));
  EXPECT_THAT(fixture_.OperationLog(), HasSubstr("\tfailure\t"));
  EXPECT_EQ(ReadWholeFile(Local("big.bin")), "before");
  // No partly received file may remain beside the old copy.
  EXPECT_EQ(TreeOf(Local("")), std::vector<std::string>{"big.bin"});
}

TEST_F(FtpJobTest, ADownloadNeverWritesThroughALinkPlantedAtItsTemporaryOrItsFinalName) {
  WriteWholeFile(Remote("up.txt"), "from the server");
  WriteWholeFile(Remote("down.txt"), "also from the server");
  WriteWholeFile(Local("victim"), "root only");
  // This link sits at the temporary name used for up.txt. Opening it for writing in the ordinary
  // way would follow it and overwrite victim.
  fs::create_symlink(Local("victim"), Local("up.txt.vxpart"));
  // Here the link sits at the final name: the finished file has to take the link's place instead
  // of being written into what it points to.
  fs::create_symlink(Local("victim"), Local("down.txt"));
  EXPECT_TRUE(
      Run({{"sFTPFile0", "up.txt"}, {"sFTPFile1", "down.txt"}, {"sFTPTarget0", Local("")}}));
  EXPECT_EQ(ReadWholeFile(Local("victim")), "root only");
  // ReadWholeFile alone could be reading through a link, so this check is needed to show that
  // up.txt is a file of its own.
  EXPECT_FALSE(fs::is_symlink(Local("up.txt")));
  EXPECT_EQ(ReadWholeFile(Local("up.txt")), "from the server");
  EXPECT_FALSE(fs::is_symlink(Local("down.txt")));
  EXPECT_EQ(ReadWholeFile(Local("down.txt")), "also from the server");
  // The planted link stays as it was and no temporary file is left behind.
  EXPECT_EQ(fs::read_symlink(Local("up.txt.vxpart")), Local("victim"));
  EXPECT_EQ(ListDirectory(Local("")),
            (std::vector<std::string>{"down.txt", "up.txt", "up.txt.vxpart", "victim"}));
}

// `what` describes the case and names the test, `values` is what the job gets, and `refused` is
// the value name that the job log has to mention.
struct LineBreakCase {
  const char* what;
  Values values;
  const char* refused;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.what; }

class FtpLineBreakTest : public FtpJobTest, public ::testing::WithParamInterface<LineBreakCase> {};

// FTP commands end at a line break, so a value sent as it stands could carry a second command:
// "/up\r\nDELE /victim" would change folder and then delete a file.
TEST_P(FtpLineBreakTest, IsRefusedWithALineAndNothingReachesTheServer) {
  const LineBreakCase& c = GetParam();
  WriteWholeFile(Remote("victim"), "keep");
  WriteWholeFile(Local("a.txt"), "alpha");
  Values values = c.values;
  for (auto& [name, value] : values) {
    // The cases are built before any fixture exists, so the path of the local file can only be
    // filled in here.
    if (value == "LOCAL") value = Local("a.txt");
  }
  EXPECT_FALSE(Run(values));
  EXPECT_EQ(ReadWholeFile(Remote("victim")), "keep");
  // No command at all, not even a login: the values are checked before the job talks to the
  // server.
  EXPECT_EQ(server_.Commands(), "");
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr(JobLine(std::string("Job  FTP: ") + c.refused +
                                " holds a line break or NUL character: refused, nothing sent")));
}

// The cases cover CR LF, a lone LF and a lone CR, since each of them has to be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpLineBreakTest,
    ::testing::Values(
        LineBreakCase{"an upload target with a command after a line break",
                      {{"iFTPGetOrSend", "1"},
                       {"sFTPFile0", "LOCAL"},
                       {"sFTPTarget0", "/up\r\nDELE /victim"}},
                      "sFTPTarget0"},
        LineBreakCase{
            "a server folder with a bare line feed",
            {{"sServerDir", "in\nDELE /victim"}, {"sFTPFile0", "a.txt"}, {"sFTPTarget0", "/tmp"}},
            "sServerDir"},
        LineBreakCase{"a remote file name to delete",
                      {{"iFTPGetOrSend", "2"}, {"sFTPFile0", "x\rDELE /victim"}},
                      "sFTPFile0"},
        LineBreakCase{"the user name",
                      {{"sFTPUserId", "tester\r\nDELE /victim"}, {"sFTPFile0", "a.txt"}},
                      "sFTPUserId"}),
    NameFromWhat());

}  // namespace
}  // namespace vx
