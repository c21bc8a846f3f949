/*
 * Runs the registry subcommands against a temporary hive directory and judges them by exit code,
 * printed text and what the store holds afterwards. Each test chains commands on one store, so
 * later checks depend on earlier writes and deletes. Import is also fed handwritten files, to show
 * that a faulty one changes nothing while a well-formed one is applied in order.
 */
#include "ctl/reg_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/temp_dir.h"

namespace vx {
namespace {

// Declaration order matters: hives_ is built from the path of home_, and commands_ from hives_ and
// both streams, so each stands after what it uses. Destruction runs in reverse, which keeps the
// directory until the hives are gone.
class RegCommandsTest : public ::testing::Test {
 protected:
  RegCommandsTest() : hives_(home_.path()), commands_(&hives_, out_, err_) {}

  // Empties the stream after reading it, so the next exact comparison sees only what was printed
  // since.
  std::string TakeOut() {
    std::string text = out_.str();
    out_.str("");
    return text;
  }

  TempDir home_;
  HiveSet hives_;
  std::ostringstream out_;
  std::ostringstream err_;
  RegCommands commands_;
};

TEST_F(RegCommandsTest, SetGetListDelete) {
  const std::string job = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Backup";
  EXPECT_EQ(commands_.Set(job, "sJobName", "Backup", "REG_SZ"), kExitOk);
  EXPECT_EQ(commands_.Set(job, "iJobType", "0x1f", "REG_DWORD"), kExitOk);
  EXPECT_EQ(commands_.Set(job + "\\Sub", "sPath", "%HOME%", "REG_EXPAND_SZ"), kExitOk);
  // The hive is spelled out and the letter case differs from what was stored, yet the lookup must
  // succeed.
  EXPECT_EQ(
      commands_.Get("HKEY_LOCAL_MACHINE\\software\\brell software\\vantorix\\timedjobs\\backup",
                    "SJOBNAME"),
      kExitOk);
  EXPECT_EQ(TakeOut(), "Backup\n");
  EXPECT_EQ(commands_.List(job), kExitOk);
  // 0x1f is listed in decimal as 31, and iJobType comes first although it was set second.
  EXPECT_EQ(TakeOut(), "Sub\\\niJobType\tREG_DWORD\t31\nsJobName\tREG_SZ\tBackup\n");

  // A null value name deletes the whole key; the Get on Sub then shows that the subtree went with
  // it.
  EXPECT_EQ(commands_.Delete(job, nullptr), kExitOk);
  EXPECT_EQ(commands_.Get(job + "\\Sub", "sPath"), kExitNotFound);
  EXPECT_EQ(commands_.Delete(job, nullptr), kExitNotFound);
  std::string name = "sNone";
  EXPECT_EQ(commands_.Delete("HKLM\\Software", &name), kExitNotFound);
}

TEST_F(RegCommandsTest, BadInputIsAUsageError) {
  EXPECT_EQ(commands_.Set("HKXX\\Software", "a", "b", "REG_SZ"), kExitUsage);
  EXPECT_EQ(commands_.Set("HKLM\\Software", "i", "-1", "REG_DWORD"), kExitUsage);
  // 4294967296 is 2^32, one more than a REG_DWORD can hold.
  EXPECT_EQ(commands_.Set("HKLM\\Software", "i", "4294967296", "REG_DWORD"), kExitUsage);
  EXPECT_EQ(commands_.Set("HKLM\\Software", "i", "12", "REG_BINARY"), kExitUsage);
  // A root that was never created cannot be read.
  EXPECT_EQ(commands_.Get("HKU\\Software", "a"), kExitUsage);
  EXPECT_NE(err_.str().find("HKXX"), std::string::npos);
}

TEST_F(RegCommandsTest, ExportImportRoundTripAcrossHives) {
  EXPECT_EQ(commands_.Set("HKCU\\Software\\V\\A", "sText", "Grüße", "REG_SZ"), kExitOk);
  EXPECT_EQ(commands_.Set("HKCU\\Software\\V\\A\\B", "iNum", "7", "REG_DWORD"), kExitOk);
  for (RegFileFormat format : {RegFileFormat::kVersion5, RegFileFormat::kRegedit4}) {
    std::string file = home_.File("out.reg");
    ASSERT_EQ(commands_.Export("HKCU\\Software\\V", file, format), kExitOk);
    // Deleting first makes the Gets below depend on the import alone. The second pass exports what
    // the first one imported.
    ASSERT_EQ(commands_.Delete("HKCU\\Software\\V", nullptr), kExitOk);
    ASSERT_EQ(commands_.Import(file), kExitOk) << err_.str();
    EXPECT_EQ(commands_.Get("HKCU\\Software\\V\\A", "sText"), kExitOk);
    EXPECT_EQ(commands_.Get("HKCU\\Software\\V\\A\\B", "iNum"), kExitOk);
    EXPECT_EQ(TakeOut(), "Grüße\n7\n");
  }
}

TEST_F(RegCommandsTest, BrokenFileImportsNothing) {
  std::string file = home_.File("bad.reg");
  WriteWholeFile(file,
                 "REGEDIT4\r\n\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\V]\r\n"
                 "\"sGood\"=\"kept?\"\r\n"
                 "[-HKEY_CURRENT_USER\\Software\\Existing]\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\V\\W]\r\n"
                 "\"iBad\"=dword:xyz\r\n");
  ASSERT_EQ(commands_.Set("HKCU\\Software\\Existing", "s", "still here", "REG_SZ"), kExitOk);
  EXPECT_EQ(commands_.Import(file), kExitUsage);
  // The bad dword is on the seventh physical line, counting the blank one. The write and the
  // deletion read before it must not reach the store.
  EXPECT_NE(err_.str().find("line 7"), std::string::npos) << err_.str();
  EXPECT_EQ(commands_.Get("HKLM\\Software\\V", "sGood"), kExitNotFound);
  EXPECT_EQ(commands_.Get("HKCU\\Software\\Existing", "s"), kExitOk);

  // A well-formed file applies deletions and writes in order.
  WriteWholeFile(file,
                 "REGEDIT4\r\n\r\n"
                 "[-HKEY_CURRENT_USER\\Software\\Existing]\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\V]\r\n"
                 "\"sGood\"=\"kept\"\r\n"
                 "\"sGone\"=-\r\n");
  // sGone was not set before, so deleting an absent value must not fail the import.
  EXPECT_EQ(commands_.Import(file), kExitOk) << err_.str();
  EXPECT_EQ(commands_.Get("HKCU\\Software\\Existing", "s"), kExitNotFound);
  EXPECT_EQ(commands_.Get("HKLM\\Software\\V", "sGood"), kExitOk);
}

}  // namespace
}  // namespace vx
