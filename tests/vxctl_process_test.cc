// vxctl as a process: exit codes, and a reader that never sees half of a
// writer's import.

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Gives each test a separate home, so that the exit codes and exports depend only on what that
// test stored.
class VxctlProcessTest : public ::testing::Test {
 protected:
  int Vxctl(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    args.insert(args.begin(), {VXCTL_PATH, "--home", home_.path()});
    return RunToEnd(args, out, err);
  }
  TempDir home_;
};

// Separates the two failures: 1 for a value that is not there, 2 for a request or file that vxctl
// refuses.
TEST_F(VxctlProcessTest, ExitCodesAndMessages) {
  std::string out, err;
  EXPECT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\V", "iCount", "5", "--type", "REG_DWORD"}), 0);
  EXPECT_EQ(Vxctl({"reg", "get", "HKLM\\Software\\V", "iCount"}, &out), 0);
  EXPECT_EQ(out, "5\n");
  EXPECT_EQ(Vxctl({"reg", "get", "HKLM\\Software\\V", "iMissing"}, &out, &err), 1);
  EXPECT_NE(err.find("iMissing"), std::string::npos);
  EXPECT_EQ(Vxctl({"reg", "get", "HKFOO\\Software", "x"}, &out, &err), 2);
  EXPECT_EQ(Vxctl({"reg", "set", "HKLM\\S", "n", "v", "--type", "REG_BINARY"}, &out, &err), 2);
  EXPECT_EQ(Vxctl({"reg"}, &out, &err), 2);
  WriteWholeFile(home_.File("cut.reg"),
                 "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\V]\r\n\"x\"=hex:01,\\\r\n");
  EXPECT_EQ(Vxctl({"reg", "import", home_.File("cut.reg")}, &out, &err), 2);
  EXPECT_NE(err.find("line 4"), std::string::npos) << err;
  EXPECT_EQ(Vxctl({"reg", "export", "HKLM\\Software\\V", "-"}, &out, &err), 0);
  EXPECT_EQ(out.substr(0, 2), "\xff\xfe") << "version 5 files are UTF-16LE with a BOM";
}

// One process imports versions of a 50-value job key again and again while
// another exports it: every export shows one version in all 50 values.
TEST_F(VxctlProcessTest, ReaderNeverSeesHalfAnImport) {
  // Both files hold the same key and the same 50 names and differ only in the letter, so a mixed
  // export would show both letters.
  for (char version : {'A', 'B'}) {
    std::string text =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Brell "
        "Software\\Vantorix\\TimedJobs\\Job]\r\n";
    for (int i = 0; i < 50; ++i) {
      text += "\"sValue" + std::to_string(i) + "\"=\"" + std::string(200, version) + "\"\r\n";
    }
    WriteWholeFile(home_.File(std::string(1, version) + ".reg"), text);
  }
  // Stores version A before the writer starts, so that the first export already finds 50 values.
  ASSERT_EQ(Vxctl({"reg", "import", home_.File("A.reg")}), 0);
  // Makes 15 rounds of A and B, 30 imports in all. The quote closes before $v so that the shell
  // expands it, and one failed import ends the script with 1, which the last Wait reports.
  std::string script = "for i in $(seq 1 15); do for v in A B; do '" + std::string(VXCTL_PATH) +
                       "' --home '" + home_.path() + "' reg import '" + home_.path() +
                       "/'$v.reg || exit 1; done; done";
  ChildProcess writer({"sh", "-c", script});
  const std::string key = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Job";
  for (int round = 0; round < 30; ++round) {
    std::string out;
    ASSERT_EQ(Vxctl({"reg", "list", key}, &out), 0);
    size_t a = 0, b = 0;
    // Steps on by a whole value, so each counts once, and a value cut short of 200 letters is not
    // counted and fails the check for 50.
    for (size_t at = out.find(std::string(200, 'A')); at != std::string::npos;
         at = out.find(std::string(200, 'A'), at + 200)) {
      ++a;
    }
    for (size_t at = out.find(std::string(200, 'B')); at != std::string::npos;
         at = out.find(std::string(200, 'B'), at + 200)) {
      ++b;
    }
    ASSERT_TRUE((a == 50 && b == 0) || (a == 0 && b == 50)) << "A " << a << " B " << b;
  }
  EXPECT_EQ(writer.Wait(60'000), 0) << writer.Stderr();
}

}  // namespace
}  // namespace vx
