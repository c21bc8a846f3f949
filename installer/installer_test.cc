/*
 * Checks the installer's steps one at a time and then in whole runs, using real directories, child
 * processes and a user interface that records its calls. The plain tests call one free function
 * and compare its result and the directory contents it leaves. The InstallerTest fixture wraps
 * payload bytes built in memory in a ResourceView, lets Installer::Run act on them and compares
 * the ordered list of questions and notices. What the setup script saw arrives as files in a
 * report directory, named to it through VX_TEST_OUT.
 */
#include "installer/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <gtest/gtest.h>

#include "installer/payload.h"
#include "installer/szdd_compressor.h"
#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::AsBytes;
using testutil::ListDir;
using testutil::TempDir;

using Events = std::vector<std::string>;

// Gives one fixed answer and keeps questions and notices in a single list in call order. Comparing
// the whole list therefore also shows that no further notice appeared.
class RecordingUi : public Ui {
 public:
  explicit RecordingUi(bool answer) : answer_(answer) {}
  bool AskYesNo(std::string_view caption, std::string_view text) override {
    events.push_back("ask " + std::string(caption) + ": " + std::string(text));
    return answer_;
  }
  void Notify(std::string_view caption, std::string_view text) override {
    events.push_back(std::string(caption) + ": " + std::string(text));
  }
  Events events;

 private:
  bool answer_;
};

constexpr char kAsk[] = "ask Setup - Stashly 4.51: Install Stashly?";
constexpr char kFailed[] = "Setup - Stashly 4.51: Setup failed.";
constexpr char kBadTemp[] = "Setup - Stashly 4.51: Invalid TEMP directory.";

std::string Notice(std::string_view text) { return "Setup - Stashly 4.51: " + std::string(text); }

// An installer's resources held by the test.
struct TestResources {
  // `view` holds a span over the bytes of `payload`, so the object must stay alive through the
  // run; a copy's view would still point into the original. The texts are string literals and need
  // no owner.
  explicit TestResources(std::optional<std::vector<uint8_t>> payload_bytes)
      : payload(std::move(payload_bytes)) {
    view.texts = {"Setup - Stashly 4.51", "Install Stashly?", "Setup failed.",
                  "Invalid TEMP directory."};
    if (payload) view.payload = std::span<const uint8_t>(*payload);
  }
  std::optional<std::vector<uint8_t>> payload;
  ResourceView view;
};

std::vector<uint8_t> Compressed(std::string_view text) { return SzddCompress(AsBytes(text)); }

// A payload whose SETUP.EXE reports into `out` (see ReportingSetupScript).
std::vector<uint8_t> ReportingPayload(int32_t time = 0) {
  PayloadWriter writer;
  writer.Add("README.TXT", time, true, Compressed(testutil::WordText(30000, 9)));
  writer.Add("SETUP.EXE", time, true, Compressed(testutil::ReportingSetupScript()));
  return writer.Finish();
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(out_.Path("report").c_str(), 0700), 0);
    setenv("VX_TEST_OUT", out_.Path("report").c_str(), 1);
  }
  // Environment variables belong to the whole process, so a value left behind would steer the
  // script in later tests. Unsetting a variable that was not set does no harm, and only some tests
  // set the last two.
  void TearDown() override {
    unsetenv("VX_TEST_OUT");
    unsetenv("VX_TEST_SUBDIR");
    unsetenv("VX_TEST_EXIT");
  }

  Events Run(const TestResources& resources, bool answer = true,
             std::optional<std::string> system_temp = std::nullopt) {
    RecordingUi ui(answer);
    InstallerOptions options;
    // A nullopt argument selects `base_`; it does not stand for a system without a temporary
    // directory, which is tested on ChooseTemporaryBase directly.
    options.system_temp = system_temp ? system_temp : base_.path();
    options.fallback_base = fallback_.path();
    options.bias_seconds = 0;
    Installer(resources.view, &ui, options).Run();
    return ui.events;
  }
  std::string Report(const std::string& name) {
    return testutil::ReadFile(out_.Path("report/" + name));
  }

  TempDir base_;
  TempDir fallback_;
  TempDir out_;
};

TEST(ChooseTemporaryBaseTest, UsesTheSystemDirectoryWhenItWillDo) {
  TempDir dir;
  TempDir fallback;
  std::string base;
  ASSERT_TRUE(ChooseTemporaryBase(dir.path(), fallback.path(), &base));
  EXPECT_EQ(base, dir.path() + "/");
  ASSERT_TRUE(ChooseTemporaryBase(dir.path() + "/", fallback.path(), &base));
  EXPECT_EQ(base, dir.path() + "/");
  // A missing directory is made.
  ASSERT_TRUE(ChooseTemporaryBase(dir.Path("new"), fallback.path(), &base));
  EXPECT_EQ(base, dir.Path("new") + "/");
  EXPECT_EQ(ListDir(dir.Path("new")), Events{});
}

TEST(ChooseTemporaryBaseTest, FallsBackWhenTheSystemDirectoryWillNotDo) {
  TempDir dir;
  TempDir fallback;
  testutil::WriteFile(dir.Path("file"), "");
  // Sizes the name so that the whole path has 105 characters: with a 20-character `dir`, 106 - 2 -
  // 20 = 84 letters, and 20 + 1 + 84 = 105. The subtraction is unsigned, so `dir` itself must be
  // shorter than 104 characters.
  const std::string just_short =
      dir.path() + "/" + std::string(kMaxBaseLength - 2 - dir.path().size(), 's');
  const std::string too_long = just_short + "L";
  ASSERT_EQ(just_short.size(), kMaxBaseLength - 1);
  struct Case {
    const char* label;
    std::optional<std::string> system_temp;
    bool falls_back;
  };
  // The limit counts the path without its final slash, hence 105 passes and 106 does not. "two
  // levels missing" falls back because only the last component is made, which cannot work while
  // its parent is absent.
  const Case cases[] = {
      {"no system directory", std::nullopt, true},
      {"two levels missing", dir.Path("a/b"), true},
      {"under a plain file", dir.Path("file/sub"), true},
      {"a plain file", dir.Path("file"), true},
      {"106 characters", too_long, true},
      {"300 characters", dir.path() + "/" + std::string(300, 'x'), true},
      {"105 characters", just_short, false},
  };
  for (const Case& c : cases) {
    std::string base;
    ASSERT_TRUE(ChooseTemporaryBase(c.system_temp, fallback.path(), &base)) << c.label;
    // `just_short` can serve as the expected directory because it is the one case that does not
    // fall back; another such case would need its own expected value.
    EXPECT_EQ(base, (c.falls_back ? fallback.path() : just_short) + "/") << c.label;
  }
  // A directory too long to use is not made either.
  EXPECT_FALSE(testutil::Exists(too_long));
}

TEST(ChooseTemporaryBaseTest, FailsWhenTheFallbackWillNotDoEither) {
  TempDir dir;
  testutil::WriteFile(dir.Path("file"), "");
  std::string base;
  EXPECT_FALSE(ChooseTemporaryBase(dir.Path("file/a"), dir.Path("file/b"), &base));
  EXPECT_FALSE(ChooseTemporaryBase(std::nullopt, dir.path() + "/" + std::string(120, 'f'), &base));
}

// With _INST0 to _INST4 present the search has to reach 5. The exact mode can be compared because
// a usual umask clears group and other bits only, and 0700 has none.
TEST(MakeExtractionDirectoryTest, TakesTheFirstNameThatIsNotADirectory) {
  TempDir dir;
  const std::string base = dir.path() + "/";
  for (int n = 0; n < 5; ++n)
    ASSERT_EQ(mkdir((base + "_INST" + std::to_string(n)).c_str(), 0700), 0);
  std::string made;
  ASSERT_TRUE(MakeExtractionDirectory(base, &made).ok());
  EXPECT_EQ(made, base + "_INST5");
  struct stat info;
  ASSERT_EQ(stat(made.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A symbolic link to a directory counts as a directory, so its name is passed over. Accepting it
// would extract into `elsewhere`, and cleanup would then delete that directory's files.
TEST(MakeExtractionDirectoryTest, NeverReusesAnotherDirectory) {
  TempDir dir;
  TempDir elsewhere;
  const std::string base = dir.path() + "/";
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (base + "_INST0").c_str()), 0);
  std::string made;
  ASSERT_TRUE(MakeExtractionDirectory(base, &made).ok());
  EXPECT_EQ(made, base + "_INST1");
}

// Only directories are skipped: a plain file ends the search with EEXIST even though _INST1 is
// free.
TEST(MakeExtractionDirectoryTest, APlainFileInTheWayFails) {
  TempDir dir;
  testutil::WriteFile(dir.Path("_INST0"), "");
  std::string made;
  EXPECT_EQ(MakeExtractionDirectory(dir.path() + "/", &made).code, EEXIST);
}

TEST(MakeExtractionDirectoryTest, FailsWhenAllThousandNamesAreTaken) {
  TempDir dir;
  const std::string base = dir.path() + "/";
  for (int n = 0; n < 1000; ++n)
    ASSERT_EQ(mkdir((base + "_INST" + std::to_string(n)).c_str(), 0700), 0);
  std::string made;
  EXPECT_FALSE(MakeExtractionDirectory(base, &made).ok());
  EXPECT_FALSE(testutil::Exists(base + "_INST1000"));
}

TEST(ExtractPayloadTest, WritesPlainAndCompressedFilesWithTheirTimes) {
  TempDir base;
  const std::string directory = base.Path("_INST0");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  const std::vector<uint8_t> binary = testutil::RandomBytes(70000, 11);
  const std::string text = testutil::WordText(50000, 12);
  const int32_t packed_time = 1000000000;  // 2001-09-09 01:46:40 local
  // Packed times count seconds in local time and the bias is UTC minus local, so DATA.BIN must get
  // 1000000000 + 7200 = 1000007200.
  const int64_t bias = 2 * 3600;
  PayloadWriter writer;
  writer.Add("DATA.BIN", packed_time, false, binary);
  writer.Add("TEXT.TXT", packed_time + 60, true, SzddCompress(AsBytes(text)));
  writer.Add("SETUP.EXE", 0, true, Compressed("#!/bin/sh\n"));
  // A negative time is treated like zero, as no recorded time, so this file keeps the time of
  // writing.
  writer.Add("OLD.TXT", -5, false, AsBytes("negative time"));
  const std::vector<uint8_t> payload = writer.Finish();
  const time_t before = time(nullptr);

  ASSERT_TRUE(
      ExtractPayload(std::span<const uint8_t>(payload), directory, base.path() + "/", bias).ok());

  // Names are expected in sorted order, not in the order added. The parentheses keep the
  // preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(ListDir(directory), (Events{"DATA.BIN", "OLD.TXT", "SETUP.EXE", "TEXT.TXT"}));
  struct stat info;
  ASSERT_EQ(stat((directory + "/DATA.BIN").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, packed_time + bias);
  EXPECT_EQ(info.st_atime, packed_time + bias);
  EXPECT_EQ(info.st_mode & 0111, 0u);
  ASSERT_EQ(stat((directory + "/TEXT.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, packed_time + 60 + bias);
  EXPECT_EQ(info.st_mode & 0111, 0u);
  ASSERT_EQ(stat((directory + "/SETUP.EXE").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & 0100, 0u);
  EXPECT_GE(info.st_mtime, before);  // time 0: the time of writing
  ASSERT_EQ(stat((directory + "/OLD.TXT").c_str(), &info), 0);
  EXPECT_GE(info.st_mtime, before);
  // Contents last: reading them moves the access time.
  EXPECT_TRUE(testutil::ReadBytes(directory + "/DATA.BIN") == binary);
  EXPECT_EQ(testutil::ReadFile(directory + "/TEXT.TXT"), text);
  // The scratch file is gone again.
  EXPECT_EQ(ListDir(base.path()), Events{"_INST0"});
}

TEST(ExtractPayloadTest, UsesTheNextScratchNameAndLeavesATakenOneAlone) {
  TempDir base;
  const std::string directory = base.Path("_INST0");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  testutil::WriteFile(base.Path("MWS.TMP"), "not ours");
  PayloadWriter writer;
  // The entry has to be compressed, since a stored one does not pass through the scratch file and
  // would not test it.
  writer.Add("A.TXT", 0, true, Compressed("compressed through the scratch file"));
  const std::vector<uint8_t> payload = writer.Finish();
  ASSERT_TRUE(
      ExtractPayload(std::span<const uint8_t>(payload), directory, base.path() + "/", 0).ok());
  EXPECT_EQ(testutil::ReadFile(directory + "/A.TXT"), "compressed through the scratch file");
  EXPECT_EQ(ListDir(base.path()), (Events{"MWS.TMP", "_INST0"}));
  EXPECT_EQ(testutil::ReadFile(base.Path("MWS.TMP")), "not ours");
}

TEST(ExtractPayloadTest, AMissingPayloadFailsAndDeletesTheScratchFile) {
  TempDir base;
  ASSERT_EQ(mkdir(base.Path("_INST0").c_str(), 0700), 0);
  EXPECT_EQ(ExtractPayload(std::nullopt, base.Path("_INST0"), base.path() + "/", 0).code, ENODATA);
  EXPECT_EQ(ListDir(base.path()), Events{"_INST0"});
}

TEST(ExtractPayloadTest, FailsWhenNoScratchFileCanBeMade) {
  TempDir base;
  ASSERT_EQ(mkdir(base.Path("_INST0").c_str(), 0700), 0);
  // An empty but valid payload rules out a payload error: the call fails because the scratch file
  // is reserved even when no entry needs it.
  const std::vector<uint8_t> empty = PayloadWriter().Finish();
  EXPECT_EQ(ExtractPayload(std::span<const uint8_t>(empty), base.Path("_INST0"),
                           base.Path("gone") + "/", 0)
                .code,
            ENOENT);
}

TEST_F(InstallerTest, AnswerNoCreatesNothing) {
  const TestResources resources(ReportingPayload());
  EXPECT_EQ(Run(resources, false), Events{kAsk});
  EXPECT_EQ(ListDir(base_.path()), Events{});
  EXPECT_EQ(ListDir(fallback_.path()), Events{});
  EXPECT_EQ(ListDir(out_.Path("report")), Events{});
}

TEST_F(InstallerTest, RunsSetupFromTheExtractionDirectoryAndCleansUp) {
  const TestResources resources(ReportingPayload());
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(Run(resources), Events{kAsk});
  EXPECT_EQ(Report("argv0"), base_.path() + "/_INST0/SETUP.EXE\n");
  // The program inherits the installer's working directory; it is not started in the directory it
  // was extracted to.
  EXPECT_EQ(Report("cwd"), std::string(cwd) + "\n");
  EXPECT_EQ(Report("listing"), "README.TXT\nSETUP.EXE\n");
  EXPECT_EQ(testutil::ReadFile(out_.Path("report/files/README.TXT")), testutil::WordText(30000, 9));
  EXPECT_EQ(ListDir(base_.path()), Events{});
}

TEST_F(InstallerTest, TheSetupProgramsExitCodeIsNotExamined) {
  setenv("VX_TEST_EXIT", "3", 1);
  const TestResources resources(ReportingPayload());
  EXPECT_EQ(Run(resources), Events{kAsk});
  EXPECT_EQ(ListDir(base_.path()), Events{});
}

// Cleanup deletes the files and then tries to remove the directory, which fails quietly while a
// subdirectory is in it. The user sees no notice about what remains.
TEST_F(InstallerTest, SubdirectoriesTheSetupProgramMadeStayBehind) {
  setenv("VX_TEST_SUBDIR", "made-by-setup", 1);
  const TestResources resources(ReportingPayload());
  EXPECT_EQ(Run(resources), Events{kAsk});
  EXPECT_EQ(ListDir(base_.path()), Events{"_INST0"});
  EXPECT_EQ(ListDir(base_.Path("_INST0")), Events{"made-by-setup"});
}

TEST_F(InstallerTest, ALongTemporaryDirectoryFallsBack) {
  const std::string long_temp = base_.path() + "/" + std::string(120, 'l');
  ASSERT_EQ(mkdir(long_temp.c_str(), 0700), 0);
  const TestResources resources(ReportingPayload());
  EXPECT_EQ(Run(resources, true, long_temp), Events{kAsk});
  EXPECT_EQ(Report("argv0"), fallback_.path() + "/_INST0/SETUP.EXE\n");
  EXPECT_EQ(ListDir(long_temp), Events{});
  EXPECT_EQ(ListDir(fallback_.path()), Events{});
}

// A payload without entries extracts successfully, so the run gets as far as starting SETUP.EXE.
// That fails with ENOENT, whose text is shown before the final notice.
TEST_F(InstallerTest, ZeroPayloadStillRunsTheMissingSetupProgram) {
  const TestResources resources(PayloadWriter().Finish());
  EXPECT_EQ(Run(resources), (Events{kAsk, Notice("No such file or directory"), kFailed}));
  EXPECT_EQ(ListDir(base_.path()), Events{});
}

TEST_F(InstallerTest, MissingPayload) {
  const TestResources resources(std::nullopt);
  EXPECT_EQ(Run(resources), (Events{kAsk, Notice("No data available"), kFailed}));
  EXPECT_EQ(ListDir(base_.path()), Events{});
}

TEST_F(InstallerTest, ASetupProgramThatCannotStart) {
  PayloadWriter writer;
  // The bytes begin with neither an ELF signature nor "#!", so the kernel refuses them with
  // ENOEXEC. The notice also shows that the file is not handed to a shell instead.
  writer.Add("SETUP.EXE", 0, false, AsBytes("MZ this is not a program here"));
  const TestResources resources(writer.Finish());
  EXPECT_EQ(Run(resources), (Events{kAsk, Notice("Exec format error"), kFailed}));
  EXPECT_EQ(ListDir(base_.path()), Events{});
}

TEST_F(InstallerTest, APlainFileNamedLikeTheFirstDirectoryFails) {
  testutil::WriteFile(base_.Path("_INST0"), "in the way");
  const TestResources resources(ReportingPayload());
  EXPECT_EQ(Run(resources), (Events{kAsk, kBadTemp, kFailed}));
  EXPECT_EQ(ListDir(base_.path()), Events{"_INST0"});
  EXPECT_EQ(testutil::ReadFile(base_.Path("_INST0")), "in the way");
}

TEST_F(InstallerTest, NoUsableTemporaryDirectory) {
  testutil::WriteFile(base_.Path("file"), "");
  // Built by hand because Run fixes the fallback to `fallback_`; here both bases lie below a plain
  // file, where no directory can be made.
  RecordingUi ui(true);
  InstallerOptions options;
  options.system_temp = base_.Path("file/temp");
  options.fallback_base = base_.Path("file/fallback");
  const TestResources resources(ReportingPayload());
  Installer(resources.view, &ui, options).Run();
  EXPECT_EQ(ui.events, (Events{kAsk, kBadTemp, kFailed}));
  EXPECT_EQ(ListDir(base_.path()), Events{"file"});
}

// Texts are formatted with an empty argument list: %s has nothing to take and stays, while %%
// still becomes one percent sign. Answering No ends the run after the question being compared.
TEST_F(InstallerTest, TextsAreFormattedWithoutArguments) {
  TestResources resources(PayloadWriter().Finish());
  resources.view.texts[0] = "Setup %s 100%%";
  const Events events = Run(resources, false);
  EXPECT_EQ(events, Events{"ask Setup %s 100%: Install Stashly?"});
}

struct BadPayloadCase {
  const char* label;
  std::vector<uint8_t> payload;
};

std::vector<BadPayloadCase> BadPayloads(const std::string& base) {
  const std::vector<uint8_t> text = AsBytes(testutil::WordText(20000, 13));
  const std::vector<uint8_t> good = SzddCompress(text);
  // Places the bad entry between a good one and a script that would create `ran` in the report
  // directory, so reaching SETUP.EXE would leave a trace.
  auto one = [](std::string_view name, bool compressed, const std::vector<uint8_t>& data) {
    PayloadWriter writer;
    writer.Add("FIRST.TXT", 0, true, SzddCompress(AsBytes("written before the bad entry")));
    writer.Add(name, 0, compressed, data);
    writer.Add("SETUP.EXE", 0, false, AsBytes("#!/bin/sh\ntouch \"$VX_TEST_OUT/ran\"\n"));
    return writer.Finish();
  };
  std::vector<uint8_t> size_past_end = one("X", false, AsBytes("data"));
  size_past_end.resize(size_past_end.size() - 40);
  std::vector<uint8_t> truncated = one("X", false, AsBytes("data"));
  truncated.resize(truncated.size() - 2);
  std::vector<uint8_t> garbage = good;
  // The first 200 bytes stay intact, so the header is still valid and the fault lies in the
  // compressed data. SZDD has no checksum, so it must show up while decoding.
  for (size_t i = 200; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
  garbage.resize(garbage.size() / 2);
  // The backslash is refused although it does not separate directories on this platform. An SZDD
  // header is 14 bytes long, so the last case announces 20000 bytes and supplies none.
  return {
      {"parent", one("..", false, AsBytes("x"))},
      {"climbing out", one("../evil", false, AsBytes("x"))},
      {"absolute", one(base + "evil", false, AsBytes("x"))},
      {"directory part", one("sub/evil", false, AsBytes("x"))},
      {"backslash", one("..\\evil", false, AsBytes("x"))},
      {"size past the end", size_past_end},
      {"truncated", truncated},
      {"not SZDD", one("X", true, AsBytes("plain bytes flagged compressed"))},
      {"SZDD cut short", one("X", true, std::vector<uint8_t>(good.begin(), good.end() - 50))},
      {"SZDD corrupt", one("X", true, garbage)},
      {"SZDD header only", one("X", true, std::vector<uint8_t>(good.begin(), good.begin() + 14))},
  };
}

TEST_F(InstallerTest, ABadPayloadFailsCleanlyAndLeavesNothing) {
  // The runs share `base_`, so each has to leave it empty for the next to start with _INST0 again.
  // "../evil" would land directly in `base_`, where the listing and the last check would find it.
  for (const BadPayloadCase& c : BadPayloads(base_.path() + "/")) {
    const TestResources resources(c.payload);
    EXPECT_EQ(Run(resources), (Events{kAsk, Notice("Bad message"), kFailed})) << c.label;
    EXPECT_EQ(ListDir(base_.path()), Events{}) << c.label;
    EXPECT_EQ(ListDir(out_.Path("report")), Events{}) << c.label;
    EXPECT_FALSE(testutil::Exists(base_.path() + "/evil")) << c.label;
  }
}

}  // namespace
}  // namespace vx
