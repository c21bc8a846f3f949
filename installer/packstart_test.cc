// The built packstart and packstart-pack, run as processes: under a
// pseudo-terminal that answers the question, and without a terminal.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "installer/payload.h"
#include "installer/resources.h"
#include "installer/szdd_compressor.h"
#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::ListDir;
using testutil::ProcessResult;
using testutil::ProcessSpec;
using testutil::TempDir;
using Strings = std::vector<std::string>;

constexpr char kPackstart[] = VX_PACKSTART_PATH;
constexpr char kPack[] = VX_PACKSTART_PACK_PATH;
// The prompt when no --texts is given, laid out as caption, colon, question and " [y/N] ".
constexpr char kQuestion[] =
    "Setup - Stashly 4.51: This program will install Stashly 4.51 (English). Do you want to "
    "continue? [y/N] ";
// A zone three hours east of Greenwich, so that the time bias is not zero.
constexpr char kZone[] = "TZ=XST-3";

// Each test has three separate directories: "in" for the files to pack, "tmp" as the installer's
// TMPDIR, and "report" for what the setup script writes through VX_TEST_OUT. An empty "tmp" then
// shows that the installer cleaned up, and an empty "report" that the setup program never ran.
class PackstartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(work_.Path("in").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(work_.Path("tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(work_.Path("report").c_str(), 0700), 0);
  }

  std::string In(const std::string& name) { return work_.Path("in/" + name); }

  void AddFile(const std::string& name, std::string_view content, time_t mtime) {
    testutil::WriteFile(In(name), content);
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, In(name).c_str(), times, 0), 0);
  }

  // Runs in the same zone as Installer(). Payload times are local seconds, so packing in one zone
  // and extracting in another would shift the modification times. The output path is fixed, and a
  // later call replaces the earlier installer.
  ProcessResult Pack(Strings options_and_files) {
    ProcessSpec spec;
    spec.argv = {kPack, "-o", work_.Path("setup-installer")};
    spec.argv.insert(spec.argv.end(), options_and_files.begin(), options_and_files.end());
    spec.env = {kZone};
    return testutil::RunWithoutTerminal(spec);
  }

  // The two extra arguments go along on each run to show that the installer ignores them. An empty
  // `tmpdir` selects the fixture's own "tmp".
  ProcessSpec Installer(std::string tmpdir = "") {
    ProcessSpec spec;
    spec.argv = {work_.Path("setup-installer"), "--ignored", "/S"};
    spec.env = {kZone, "TMPDIR=" + (tmpdir.empty() ? work_.Path("tmp") : tmpdir),
                "VX_TEST_OUT=" + work_.Path("report")};
    return spec;
  }

  std::string Report(const std::string& name) {
    return testutil::ReadFile(work_.Path("report/" + name));
  }

  TempDir work_;
};

TEST_F(PackstartTest, RoundTripUnderATerminal) {
  const std::string text = testutil::WordText(400000, 31);
  const std::vector<uint8_t> binary = testutil::RandomBytes(150000, 32);
  // The four files have different times, so a time given to the wrong entry would show. Word text
  // and random bytes cover input that compresses well and input that hardly does.
  AddFile("readme.txt", text, 1000000000);
  AddFile("data.bin", testutil::AsString(binary), 1100000000);
  AddFile("raw.dat", "stored plain", 1200000000);
  AddFile("SETUP.EXE", testutil::ReportingSetupScript(), 1300000000);
  const ProcessResult packed = Pack(
      {"--store", "raw.dat", In("readme.txt"), In("data.bin"), In("raw.dat"), In("SETUP.EXE")});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  // No output also means no warning, as SETUP.EXE is among the files.
  EXPECT_EQ(packed.output, "");

  const ProcessResult run = testutil::RunUnderTerminal(Installer(), "y");
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.exit_code, 0);
  // rfind() with position 0 tests whether the output starts with the question.
  EXPECT_EQ(run.output.rfind(kQuestion, 0), 0u) << run.output;
  EXPECT_EQ(run.output.find("Setup failed."), std::string::npos) << run.output;

  // "tmp" was empty, so the extraction directory gets the number 0.
  EXPECT_EQ(Report("argv0"), work_.Path("tmp/_INST0/SETUP.EXE") + "\n");
  EXPECT_EQ(Report("listing"), "SETUP.EXE\ndata.bin\nraw.dat\nreadme.txt\n");
  for (const char* name : {"readme.txt", "data.bin", "raw.dat", "SETUP.EXE"}) {
    // The copies in the report are compared because the extraction directory is gone once the
    // installer has ended.
    const std::string copy = work_.Path(std::string("report/files/") + name);
    EXPECT_EQ(testutil::ReadFile(copy), testutil::ReadFile(In(name))) << name;
    struct stat original, extracted;
    ASSERT_EQ(stat(In(name).c_str(), &original), 0);
    ASSERT_EQ(stat(copy.c_str(), &extracted), 0);
    EXPECT_EQ(extracted.st_mtime, original.st_mtime) << name;
    EXPECT_EQ((extracted.st_mode & 0100) != 0, std::string(name) == "SETUP.EXE") << name;
  }
  EXPECT_EQ(ListDir(work_.Path("tmp")), Strings{});
}

TEST_F(PackstartTest, AnswerNoCreatesNothing) {
  AddFile("SETUP.EXE", testutil::ReportingSetupScript(), 1300000000);
  ASSERT_EQ(Pack({In("SETUP.EXE")}).exit_code, 0);
  const ProcessResult run = testutil::RunUnderTerminal(Installer(), "n");
  EXPECT_EQ(run.exit_code, 0);
  // The "n" is the terminal's echo of the typed answer, and the terminal also turns each newline
  // into CR LF. The run without a terminal below has neither, so there the "n" and the bare
  // newline come from the program.
  EXPECT_EQ(run.output, std::string(kQuestion) + "n\r\n");
  EXPECT_EQ(ListDir(work_.Path("tmp")), Strings{});
  EXPECT_EQ(ListDir(work_.Path("report")), Strings{});
}

TEST_F(PackstartTest, WithoutATerminalTheAnswerIsNo) {
  testutil::WriteFile(work_.Path("texts"),
                      "Install Thing\nInstall the thing?\nNo luck.\nNo temp.\n");
  AddFile("SETUP.EXE", testutil::ReportingSetupScript(), 1300000000);
  ASSERT_EQ(Pack({"--texts", work_.Path("texts"), In("SETUP.EXE")}).exit_code, 0);
  const ProcessResult run = testutil::RunWithoutTerminal(Installer());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "Install Thing: Install the thing? [y/N] n\n");
  EXPECT_EQ(ListDir(work_.Path("tmp")), Strings{});
  EXPECT_EQ(ListDir(work_.Path("report")), Strings{});
}

TEST_F(PackstartTest, ZeroPayloadRunsAMissingSetupProgram) {
  // Packing no files succeeds with a warning; the failure comes only when the installer looks for
  // SETUP.EXE.
  const ProcessResult packed = Pack({});
  ASSERT_EQ(packed.exit_code, 0);
  EXPECT_NE(packed.output.find("warning"), std::string::npos);
  const ProcessResult run = testutil::RunUnderTerminal(Installer(), "yes");
  EXPECT_EQ(run.exit_code, 0);
  // The system's reason comes first, then the general failure text. The exit code is 0 all the
  // same, so the output is the only sign of failure.
  EXPECT_EQ(run.output, std::string(kQuestion) +
                            "yes\r\n"
                            "Setup - Stashly 4.51: No such file or directory\r\n"
                            "Setup - Stashly 4.51: Setup failed.\r\n");
  EXPECT_EQ(ListDir(work_.Path("tmp")), Strings{});
}

TEST_F(PackstartTest, ExtractsMscompressOutput) {
  const std::string text = testutil::WordText(200000, 33);
  AddFile("manual.txt", text, 1000000000);
  // mscompress leaves its result beside the input, as "manual.txt_".
  ASSERT_EQ(testutil::RunCommand({"mscompress", In("manual.txt")}, "/dev/null", "/dev/null"), 0);
  PayloadWriter writer;
  // The payload is built by hand because the data is already SZDD: packstart-pack would either
  // compress it a second time or store it without the compressed flag. Time 0 keeps the write
  // time.
  writer.Add("manual.txt", 0, true, testutil::ReadBytes(In("manual.txt_")));
  writer.Add("SETUP.EXE", 0, false, testutil::AsBytes(testutil::ReportingSetupScript()));
  const std::vector<uint8_t> payload = writer.Finish();
  const std::array<std::string, kTextCount> texts = {"T", "Go?", "Failed.", "No temp."};
  const std::vector<uint8_t> stub = testutil::ReadBytes(kPackstart);
  // The mode matters, as this file is run directly and was not made by the packer.
  testutil::WriteFile(work_.Path("setup-installer"),
                      testutil::AsString(AppendResources(stub, texts, payload)), 0755);

  const ProcessResult run = testutil::RunUnderTerminal(Installer(), "y");
  EXPECT_EQ(run.output, "T: Go? [y/N] y\r\n");
  EXPECT_EQ(testutil::ReadFile(work_.Path("report/files/manual.txt")), text);
}

TEST_F(PackstartTest, ALongTmpdirFallsBackToVarTmp) {
  AddFile("SETUP.EXE", testutil::ReportingSetupScript(), 1300000000);
  ASSERT_EQ(Pack({In("SETUP.EXE")}).exit_code, 0);
  // The 110-character name alone makes this TMPDIR long; the directory exists and is writable, so
  // its length is what turns the installer away.
  const std::string long_tmp = work_.Path(std::string(110, 't'));
  ASSERT_EQ(mkdir(long_tmp.c_str(), 0700), 0);
  const ProcessResult run = testutil::RunUnderTerminal(Installer(long_tmp), "y");
  EXPECT_EQ(run.exit_code, 0);
  const std::string argv0 = Report("argv0");
  // The number after "_INST" is left open, because /var/tmp is shared and lower numbers may be
  // taken.
  EXPECT_EQ(argv0.rfind("/var/tmp/_INST", 0), 0u) << argv0;
  // Keeps the subtraction below from wrapping around when the report is missing or short.
  ASSERT_GT(argv0.size(), 11u);
  EXPECT_FALSE(testutil::Exists(argv0.substr(0, argv0.size() - 11)));  // without "/SETUP.EXE\n"
  EXPECT_EQ(ListDir(long_tmp), Strings{});
}

TEST_F(PackstartTest, AWriteErrorFailsCleanly) {
  // Under a 64 KiB file size limit: random data fails writing the scratch
  // file, zeros (small compressed) fail while expanding, midway or when the
  // last buffered piece is written at the close.
  const std::pair<const char*, std::string> cases[] = {
      {"scratch write", testutil::AsString(testutil::RandomBytes(300000, 34))},
      {"expansion write", std::string(300000, '\0')},
      {"last piece of the expansion", std::string(100000, '\0')},
  };
  // Each round writes big.bin and the installer anew, so one label's content does not reach the
  // next.
  for (const auto& [label, content] : cases) {
    AddFile("big.bin", content, 1000000000);
    AddFile("SETUP.EXE", testutil::ReportingSetupScript(), 1300000000);
    ASSERT_EQ(Pack({In("big.bin"), In("SETUP.EXE")}).exit_code, 0);
    ProcessSpec spec = Installer();
    // The limit applies to the installer's run only. Packing has its own spec without a limit,
    // since the installer holding 300000 random bytes is itself larger than 64 KiB.
    spec.file_size_limit = 64 * 1024;
    const ProcessResult run = testutil::RunUnderTerminal(spec, "y");
    EXPECT_EQ(run.exit_code, 0);
    // A search rather than an equality test, because the question and the echoed answer come
    // first.
    EXPECT_NE(run.output.find("Setup - Stashly 4.51: File too large\r\n"
                              "Setup - Stashly 4.51: Setup failed.\r\n"),
              std::string::npos)
        << label << ": " << run.output;
    EXPECT_EQ(ListDir(work_.Path("tmp")), Strings{}) << label;
    // SETUP.EXE is intact and follows big.bin, yet it must not run after a failed extraction.
    EXPECT_EQ(ListDir(work_.Path("report")), Strings{}) << label;
  }
}

TEST_F(PackstartTest, TheBareStubSaysItCarriesNothing) {
  ProcessSpec spec = Installer();
  // Arguments and environment stay as for a real installer; only the program is the stub without
  // resources.
  spec.argv[0] = kPackstart;
  const ProcessResult run = testutil::RunUnderTerminal(spec, "y");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "packstart: this program carries no installer data\r\n");
  EXPECT_EQ(ListDir(work_.Path("tmp")), Strings{});
}

TEST_F(PackstartTest, PackerReportsErrorsAndExitCodes) {
  ProcessResult result = Pack({In("missing")});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("missing: No such file or directory"), std::string::npos)
      << result.output;
  result = Pack({"--frobnicate"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.output.find("usage: packstart-pack"), std::string::npos);
  // Holds for both runs above, the one that failed in Pack() and the one refused at the command
  // line.
  EXPECT_FALSE(testutil::Exists(work_.Path("setup-installer")));
}

}  // namespace
}  // namespace vx
