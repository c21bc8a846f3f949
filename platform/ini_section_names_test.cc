/*
 * Each case goes through a real file: the fixture writes a text to a temporary folder, has it
 * scanned and returns the names found. The tests cover which lines count, where a long line is
 * cut, and that a list already in use is only added to.
 */
#include "platform/ini_section_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vx {
namespace {

using Names = std::vector<std::string>;

class IniSectionNamesTest : public ::testing::Test {
 protected:
  Names Read(const std::string& contents) {
    WriteWholeFile(dir_.File("jobs.ini"), contents);
    Names names;
    EXPECT_TRUE(ReadIniSectionNames(dir_.File("jobs.ini"), &names));
    return names;
  }
  TempDir dir_;
};

TEST_F(IniSectionNamesTest, OnlyWholeBracketedLinesCount) {
  EXPECT_EQ(Read("[SaveFileInfo]\n [SaveFileInfo]\n[Backup\n[]\n"), (Names{"SaveFileInfo", ""}));
  // "[b] " ends in a space once its CR is gone, so it names nothing; "[c]" counts without a line
  // end.
  EXPECT_EQ(Read("[a]\r\nname=[x]\r\n;[comment]\r\n[b] \r\n[c]"), (Names{"a", "c"}));
  // A lone "[" is too short to hold both brackets. Only the outer pair is removed, so "[]]" gives
  // "]".
  EXPECT_EQ(Read("[\n]\n[]]\n[[x]\n"), (Names{"]", "[x"}));
  EXPECT_EQ(Read(""), Names{});
}

TEST_F(IniSectionNamesTest, LinesAreCutAt255Characters) {
  std::string name253(253, 'n');
  std::string long_tail(100, 't');
  EXPECT_EQ(Read("[" + name253 + "]\n"), Names{name253});
  // The closing bracket at character 255 counts even when the line goes on.
  EXPECT_EQ(Read("[" + name253 + "]" + long_tail + "\n[next]\n"), (Names{name253, "next"}));
  // The brackets and 253 letters make 255 characters; the CR is the 256th and is dropped before
  // the cut.
  EXPECT_EQ(Read("[" + name253 + "]\r\n"), Names{name253});
  // A closing bracket at character 256 is beyond the cut.
  EXPECT_EQ(Read("[" + name253 + "n]\n[next]\n"), Names{"next"});
}

TEST_F(IniSectionNamesTest, AppendsAndReportsAMissingFile) {
  WriteWholeFile(dir_.File("jobs.ini"), "[one]\n");
  Names names{"kept"};
  EXPECT_TRUE(ReadIniSectionNames(dir_.File("jobs.ini"), &names));
  EXPECT_EQ(names, (Names{"kept", "one"}));
  EXPECT_FALSE(ReadIniSectionNames(dir_.File("missing.ini"), &names));
  EXPECT_EQ(names, (Names{"kept", "one"}));
}

}  // namespace
}  // namespace vx
