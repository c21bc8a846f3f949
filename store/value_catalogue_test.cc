#include "store/value_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "platform/ascii.h"
#include "testing/test_name.h"

namespace vx {
namespace {

// Reads through the handles of store/values.h cannot name anything else: a
// handle is made from a row at compile time. What could still drift is a name
// written as text somewhere in the service (a raw store read, a table of names
// handed to a helper, a list stem with its index appended at run time), and
// only some of those run in any test. So every literal in the service's
// sources that is shaped like a value name must be a catalogue name or a
// list's entry, whichever path reads it.
TEST(ValueCatalogueTest, EveryValueNameInTheServiceSourcesIsInTheCatalogue) {
  // Shaped like a value name but not one: a field of job list save files.
  const std::set<std::string> not_values = {"sfiletype"};
  const std::regex literal(R"re("((?:[sibI]|Var)[A-Z][A-Za-z0-9_ .]*)")re");
  std::vector<std::string> unknown;
  int files = 0;
  for (const char* folder :
       {"platform", "store", "logs", "runtime", "jobs", "scheduling", "followup", "service"}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(VX_SOURCE_DIR "/") + folder)) {
      std::string path = entry.path().string();
      if (!entry.is_regular_file() || path.ends_with("_test.cc") ||
          !(path.ends_with(".cc") || path.ends_with(".h")) ||
          path.ends_with("store/value_catalogue.h") || path.ends_with("store/values.h")) {
        continue;
      }
      ++files;
      std::ifstream file(path);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
        std::string name = (*it)[1];
        bool known = not_values.contains(ToLowerAscii(name));
        for (const ValueInfo& value : ValueCatalogue()) {
          known = known || EqualsIgnoreAsciiCase(value.name, name) ||
                  (value.is_list() && FindValue(value.key, name) == &value);
        }
        if (!known) unknown.push_back(path.substr(sizeof(VX_SOURCE_DIR)) + ": " + name);
      }
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown)
                               << ": add a row to store/value_catalogue.h";
}

// The kind letter of a name is what the service reads it as; the few names
// without one are listed here.
TEST(ValueCatalogueTest, EveryNameSaysItsKindAndEveryDefaultReadsBack) {
  for (const ValueInfo& value : ValueCatalogue()) {
    char letter = value.name[0];
    bool exception = value.name == "sProcessKillType" || value.name.starts_with("Var") ||
                     value.name == "SvcAPIInterface" || value.key == ValueKey::kDrives;
    if (!exception) {
      char expected = value.kind == ValueKind::kText     ? 's'
                      : value.kind == ValueKind::kNumber ? 'i'
                                                         : 'b';
      EXPECT_EQ(letter, expected) << value.name;
    }
    if (!value.default_text.empty()) {
      EXPECT_EQ(CheckValueText(value, value.default_text), "") << value.name;
    }
  }
}

struct FindCase {
  const char* what;
  ValueKey key;
  const char* name;
  const char* found;  // the entry's name, or nullptr for unknown
  int index;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.what; }

class FindValueTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindValueTest, FindsNamesAndListEntries) {
  const FindCase& c = GetParam();
  int index = 0;
  const ValueInfo* value = FindValue(c.key, c.name, &index);
  if (c.found == nullptr) {
    EXPECT_EQ(value, nullptr) << value->name;
    return;
  }
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->name, c.found);
  EXPECT_EQ(index, c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FindValueTest,
    ::testing::Values(
        FindCase{"a plain job value", ValueKey::kJob, "iFrequency", "iFrequency", -1},
        FindCase{"letter case is ignored", ValueKey::kJob, "IFREQUENCY", "iFrequency", -1},
        FindCase{"a name with a blank", ValueKey::kJob, "sCommand Line", "sCommand Line", -1},
        FindCase{"a list entry", ValueKey::kJob, "sFreq12", "sFreq", 12},
        FindCase{"a list's last index", ValueKey::kJob, "sCustomTime998", "sCustomTime", 998},
        FindCase{"past a list's end", ValueKey::kJob, "sCustomTime999", nullptr, 0},
        FindCase{"leading zeros are another name", ValueKey::kJob, "sFreq01", nullptr, 0},
        FindCase{"watchdog conditions count from 1", ValueKey::kJob, "iWatchDogJobType0", nullptr,
                 0},
        FindCase{"the second watchdog subject", ValueKey::kJob, "sWatchDogDataS23",
                 "sWatchDogDataS", 23},
        FindCase{"a plain name that looks like a list", ValueKey::kJob, "bCalOption1",
                 "bCalOption1", -1},
        FindCase{"a text and a list of one stem", ValueKey::kJob, "sEmailText", "sEmailText", -1},
        FindCase{"a global value is not a job value", ValueKey::kJob, "iTimerInterval", nullptr, 0},
        FindCase{"a global value", ValueKey::kConfig, "iTimerInterval", "iTimerInterval", -1},
        FindCase{"a misspelling", ValueKey::kJob, "iFrequncy", nullptr, 0}),
    NameFromWhat());

TEST(ValueCatalogueTest, SuggestsTheNearestName) {
  EXPECT_EQ(NearestValueName(ValueKey::kJob, "iFrequncy"), "iFrequency");
  EXPECT_EQ(NearestValueName(ValueKey::kJob, "sprogam"), "sProgram");
  EXPECT_EQ(NearestValueName(ValueKey::kJob, "sFreqq0"), "sFreq0");
  EXPECT_EQ(NearestValueName(ValueKey::kConfig, "iTimerIntervall"), "iTimerInterval");
}

struct CheckCase {
  const char* what;
  const char* name;
  const char* text;
  const char* reason;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class CheckValueTextTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckValueTextTest, ChecksKindAndRange) {
  const CheckCase& c = GetParam();
  const ValueInfo* value = FindValue(ValueKey::kJob, c.name);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(CheckValueText(*value, c.text), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CheckValueTextTest,
    ::testing::Values(CheckCase{"any text", "sProgram", "12ab", ""},
                      CheckCase{"an hour in range", "iHour", "23", ""},
                      CheckCase{"an hour past the day", "iHour", "24", "must be 0 to 23"},
                      CheckCase{"a negative count", "iRunLate", "-1", "must be 0 to 1440"},
                      CheckCase{"an open range", "iPostRetryDelay", "-3", "must be 0 or more"},
                      CheckCase{"digits and letters", "iMin", "5x", "takes a whole number"},
                      CheckCase{"a flag", "bDeleteJob", "1", ""},
                      CheckCase{"a flag word", "bDeleteJob", "yes", "takes 1 or 0"},
                      CheckCase{"a number without a range", "iTerminationLevel", "-7", ""}),
    NameFromWhat());

}  // namespace
}  // namespace vx
