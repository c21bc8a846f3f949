/*
 * Decides whether a job's calendar rule selects a given day. FrequencySelects reads the rule
 * number from the job's section and then only the values that rule needs: a weekday mask, a
 * numbered list, a week-of-month code or a start date with a step. Date texts pass through
 * ParseDateText, which checks them and derives the weekday and day number that the rules compare.
 */
#include "scheduling/frequency_rule.h"

#include <string>

#include "store/number_text.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Century years count only when divisible by 400: 2000 is a leap year, 2100 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Accepts plain digits without a sign. Overflow is not checked, so callers must pass short pieces;
// the longest here is a four-digit year.
std::optional<int> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Walks a numbered list until `match` holds for an entry or the list ends.
template <typename Match>
bool AnyListEntry(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                  Match match) {
  // The empty entry is the only end of the list; an entry that fails to parse just does not match.
  for (int n = 0;; ++n) {
    std::string entry = ReadValue(store, section, list, n);
    if (entry.empty()) return false;
    if (match(entry)) return true;
  }
}

bool SameDay(const TodayDate& a, const TodayDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool WeekOfMonthSelects(std::string_view data, const TodayDate& today) {
  std::optional<int> selector = data.size() >= 2 ? Digits(data.substr(0, 1)) : std::nullopt;
  std::optional<int> weekday = data.size() >= 2 ? Digits(data.substr(1, 1)) : std::nullopt;
  // The stored weekday counts from 0 for Sunday and today.weekday from 1. Data "32" on a Tuesday
  // gives 2 == 3 - 1, with selector 3 for the last week.
  if (!selector || !weekday || *weekday != today.weekday - 1) return false;
  switch (*selector) {
    case 0:
      return today.day <= 7;
    case 1:
      return today.day >= 8 && today.day <= 14;
    case 2:
      return today.day >= 15 && today.day <= 21;
    case 3:
      // The last seven days hold each weekday once. In a 30-day month that is day 24 to 30, so
      // Tuesday the 23rd is not the last.
      return today.day > DaysInMonth(today.year, today.month) - 7;
    default:
      return true;
  }
}

bool EveryNDaysSelects(std::string start, std::string_view n_text, const TodayDate& today) {
  if (start.size() >= 8) {
    // Both separators become slashes so that 1900-01-01 is also recognised as the unset date
    // below.
    start[4] = '/';
    start[7] = '/';
  }
  std::optional<int32_t> n = ParseInt32(n_text);
  // N = 0 has to be refused before the remainder is taken, as dividing by zero is undefined.
  if (start == "1900/01/01" || !n || *n == 0 || start.size() != 10) return false;
  std::optional<TodayDate> from = ParseDateText(start);
  if (!from) return false;
  // The remainder takes the dividend's sign, so a start date ahead of today
  // also selects every N-th day before it.
  return (today.day_number - from->day_number) % *n == 0;
}

}  // namespace

TodayDate TodayDate::From(const LocalDateTime& now) {
  return TodayDate{now.year, now.month, now.day, now.DayOfWeek() + 1, now.DayNumber()};
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Covers the table index below; callers get 0 days for a month that does not exist.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<TodayDate> ParseDateText(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  std::optional<int> year = Digits(text.substr(0, 4));
  std::optional<int> month = Digits(text.substr(5, 2));
  std::optional<int> day = Digits(text.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  // Going through LocalDateTime fills in weekday and day_number, which the text does not hold.
  LocalDateTime date{*year, *month, *day};
  return TodayDate::From(date);
}

bool FrequencySelects(TBrellRegIniFile& store, std::string_view section, const TodayDate& today) {
  switch (ReadValue(store, section, values::kFrequency)) {
    case 0:
      return false;
    case 1:
      return true;
    case 2:
      // Parity is that of the day of the month, so the 31st and the following 1st are both
      // selected.
      return today.day % 2 == 1;
    case 3:
      return today.day % 2 == 0;
    case 4: {
      std::string mask = ReadValue(store, section, values::kFrequencyData);
      // The length test guards the index: a mask of six characters never selects Saturday, which
      // is character 7.
      return static_cast<int>(mask.size()) >= today.weekday && mask[today.weekday - 1] == '1';
    }
    case 5:
      return DateListHoldsToday(store, section, values::kFreq, today);
    case 6:
      return AnyListEntry(store, section, values::kFreq,
                          [&](const std::string& entry) { return ParseInt32(entry) == today.day; });
    case 7:
      return today.day == DaysInMonth(today.year, today.month);
    case 8:
      return WeekOfMonthSelects(ReadValue(store, section, values::kFrequencyData), today);
    case 9:
      // Rule 9 reads the same values with defaults of its own: no start date, N = 0.
      return EveryNDaysSelects(ReadValueOr(store, section, values::kFrequencyData, "1900/01/01"),
                               ReadValueOr(store, section, values::kFreq, 0, "0"), today);
    // Other numbers, negative ones included, select every day.
    default:
      return true;
  }
}

bool DateListHoldsToday(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                        const TodayDate& today) {
  return AnyListEntry(store, section, list, [&](const std::string& entry) {
    std::optional<TodayDate> date = ParseDateText(entry);
    return date && SameDay(*date, today);
  });
}

}  // namespace vx
