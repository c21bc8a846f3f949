/*
 * Runs each frequency rule against stored values and fixed dates, and checks the date parser on
 * its own. Every RuleCase becomes one parameterized test that writes the rule, its optional data
 * and its list into a fresh store, then asks FrequencySelects about the case's date. The dates are
 * chosen at the edges of the rules: month ends, leap years, short masks, unreadable data and days
 * before a start date.
 */
#include "scheduling/frequency_rule.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

// One row of the table: what to store, the day to ask about and the expected answer. The text in
// what labels a failure, so it should stay distinct for each row.
struct RuleCase {
  const char* what;
  const char* rule;
  const char* data;               // sFrequency Data, or nullptr for none
  std::vector<std::string> list;  // sFreq0, sFreq1, ...
  LocalDateTime date;
  bool selected;
};

// What ctest shows beside the case's name.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class FrequencyRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FrequencyRuleTest, SelectsExactlyTheRightDays) {
  const RuleCase& c = GetParam();
  // A new store for each case keeps values of one rule from reaching the next.
  StoreFixture fixture;
  fixture.Set("Job", {{"iFrequency", c.rule}});
  // A nullptr leaves the value unwritten, so the rule meets its default; an empty string would
  // store an empty value instead.
  if (c.data != nullptr) fixture.Set("Job", {{"sFrequency Data", c.data}});
  // The position in the list becomes the entry number, so an empty string in the middle stores an
  // empty entry and ends the walk there.
  for (size_t i = 0; i < c.list.size(); ++i) {
    fixture.Set("Job", {{"sFreq" + std::to_string(i), c.list[i]}});
  }
  // Opened at the root key, the store finds the section "Job" that the fixture wrote.
  TBrellRegIniFile store(fixture.source(), kRootKey);
  EXPECT_EQ(FrequencySelects(store, "Job", TodayDate::From(c.date)), c.selected) << c.what;
}

// Rows come in pairs where a limit matters. For "32", the last Tuesday, 30 April 2002 is selected
// and the 23rd is not, since 23 > 30 - 7 fails; 24 December 2024 fails alike with 24 > 31 - 7.
// Under rule 9, 25 December 2023 lies 7 days before the start, and -7 % 7 is 0. From 28 February
// 2024 a step of 2 lands on 1 March because the 29th lies between. The last rows separate an
// unknown number, which selects every day, from text that is no number, which reads as 0 and
// selects none.
INSTANTIATE_TEST_SUITE_P(
    Rules, FrequencyRuleTest,
    ::testing::Values(
        RuleCase{"0 never", "0", nullptr, {}, At(2002, 4, 14), false},
        RuleCase{"1 every day", "1", nullptr, {}, At(2002, 4, 14), true},
        RuleCase{"2 odd on the 31st", "2", nullptr, {}, At(2002, 3, 31), true},
        RuleCase{"2 odd again on the 1st", "2", nullptr, {}, At(2002, 4, 1), true},
        RuleCase{"2 not on the 30th", "2", nullptr, {}, At(2002, 4, 30), false},
        RuleCase{"3 even on the 30th", "3", nullptr, {}, At(2002, 4, 30), true},
        RuleCase{"4 Sunday is character 1", "4", "1000000", {}, At(2002, 4, 14), true},
        RuleCase{"4 Saturday is character 7", "4", "0000001", {}, At(2002, 4, 20), true},
        RuleCase{"4 mask too short", "4", "000000", {}, At(2002, 4, 20), false},
        RuleCase{"4 default mask", "4", nullptr, {}, At(2002, 4, 20), false},
        RuleCase{
            "5 listed date", "5", nullptr, {"2002/04/13", "2002-04-14"}, At(2002, 4, 14), true},
        RuleCase{"5 list ends at the first empty entry",
                 "5",
                 nullptr,
                 {"2002/04/13", "", "2002/04/14"},
                 At(2002, 4, 14),
                 false},
        RuleCase{"5 a bad entry does not stop the walk",
                 "5",
                 nullptr,
                 {"garbage", "2002/04/14"},
                 At(2002, 4, 14),
                 true},
        RuleCase{"6 day of month", "6", nullptr, {"1", "14"}, At(2002, 4, 14), true},
        RuleCase{"6 the 31st never in April", "6", nullptr, {"31"}, At(2002, 4, 30), false},
        RuleCase{"6 the 31st never in February", "6", nullptr, {"31"}, At(2002, 2, 28), false},
        RuleCase{"7 last of a 30-day month", "7", nullptr, {}, At(2002, 4, 30), true},
        RuleCase{"7 not the 30th of a 31-day month", "7", nullptr, {}, At(2002, 3, 30), false},
        RuleCase{"7 Feb 28 2100 (not leap)", "7", nullptr, {}, At(2100, 2, 28), true},
        RuleCase{"7 Feb 28 2000 (leap)", "7", nullptr, {}, At(2000, 2, 28), false},
        RuleCase{"7 Feb 29 2000", "7", nullptr, {}, At(2000, 2, 29), true},
        RuleCase{"7 Feb 29 2024", "7", nullptr, {}, At(2024, 2, 29), true},
        RuleCase{"8 last Tuesday", "8", "32", {}, At(2002, 4, 30), true},
        RuleCase{"8 last Tuesday, not the one before", "8", "32", {}, At(2002, 4, 23), false},
        RuleCase{"8 last Tuesday when the month ends on Tuesday only",
                 "8",
                 "32",
                 {},
                 At(2024, 12, 31),
                 true},
        RuleCase{"8 last Tuesday of December 2024 is not the 24th",
                 "8",
                 "32",
                 {},
                 At(2024, 12, 24),
                 false},
        RuleCase{"8 first Monday", "8", "01", {}, At(2002, 4, 1), true},
        RuleCase{"8 second Monday", "8", "11", {}, At(2002, 4, 8), true},
        RuleCase{"8 third Monday", "8", "21", {}, At(2002, 4, 15), true},
        RuleCase{"8 selector 7 every Tuesday", "8", "72", {}, At(2002, 4, 9), true},
        RuleCase{"8 selector 7 not a Wednesday", "8", "72", {}, At(2002, 4, 10), false},
        RuleCase{"8 not a digit", "8", "x2", {}, At(2002, 4, 9), false},
        RuleCase{"9 every 7 days", "9", "2024/01/01", {"7"}, At(2024, 1, 8), true},
        RuleCase{"9 also before a future start", "9", "2024/01/01", {"7"}, At(2023, 12, 25), true},
        RuleCase{"9 hyphens read the same", "9", "2024-01-01", {"7"}, At(2024, 1, 15), true},
        RuleCase{"9 not on other days", "9", "2024/01/01", {"7"}, At(2024, 1, 9), false},
        RuleCase{"9 across a leap day", "9", "2024/02/28", {"2"}, At(2024, 3, 1), true},
        RuleCase{"9 start date not set", "9", "1900/01/01", {"1"}, At(2024, 1, 9), false},
        RuleCase{"9 N zero", "9", "2024/01/01", {"0"}, At(2024, 1, 1), false},
        RuleCase{"9 N not a number", "9", "2024/01/01", {"x"}, At(2024, 1, 1), false},
        RuleCase{"9 start not a date", "9", "2024/13/01", {"1"}, At(2024, 1, 1), false},
        RuleCase{"12 like every day", "12", nullptr, {}, At(2002, 4, 14), true},
        RuleCase{"-1 like every day", "-1", nullptr, {}, At(2002, 4, 14), true},
        RuleCase{"not a number reads as rule 0", "daily", nullptr, {}, At(2002, 4, 14), false}),
    NameFromWhat());

// Each rejected text fails a different check: 2002/4/14 has only nine characters, and 30 February
// exceeds the 28 days of that month in 2002. The empty text must be refused before any piece is
// cut out of it.
TEST(DateTextTest, ParsesOnlyWholeDates) {
  EXPECT_TRUE(ParseDateText("2002/04/14"));
  EXPECT_TRUE(ParseDateText("2002.04.14"));  // separators are not examined
  EXPECT_FALSE(ParseDateText("2002/4/14"));
  EXPECT_FALSE(ParseDateText("2002/02/30"));
  EXPECT_FALSE(ParseDateText(""));
}

}  // namespace
}  // namespace vx
