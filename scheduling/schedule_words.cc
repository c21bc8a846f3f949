/*
 * Turns a job's stored schedule into one English phrase, such as "weekdays at 07:15".
 * ScheduleInWords words the time by custom time type, takes the days from Days, and adds the
 * window and the exclusions. The time and the days can each give a reason why the job never
 * starts, and then that reason is the whole answer. Small helpers take care of lists, ordinals and
 * clock times.
 */
#include "scheduling/schedule_words.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "scheduling/frequency_rule.h"
#include "store/number_text.h"
#include "store/value_read.h"

namespace vx {
namespace {

// A list longer than this is cut, with the number left out said.
constexpr size_t kListedShown = 6;

// Sunday is index 0, both for the places in the weekday mask and for the weekday digit of
// frequency 8.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Seconds show only when they are not 0: 7, 15, 0 gives 07:15 and 7, 15, 30 gives 07:15:30.
std::string Clock(int hour, int minute, int second = 0) {
  char text[16];
  if (second == 0) {
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  }
  return text;
}

// "a", "a and b", "a, b and c"; past kListedShown "a, b, ... and 4 more".
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  size_t shown = items.size() > kListedShown ? kListedShown : items.size();
  for (size_t i = 0; i < shown; ++i) {
    // A cut list has no last item: of ten entries six are joined by commas, and the "and" is left
    // for "and 4 more".
    bool last = i + 1 == shown && shown == items.size();
    out += (i == 0 ? "" : last ? " and " : ", ") + items[i];
  }
  if (shown < items.size()) out += " and " + std::to_string(items.size() - shown) + " more";
  return out;
}

std::string Ordinal(const std::string& text) {
  std::optional<int32_t> n = ParseInt32(text);
  if (!n) return "'" + text + "'";
  // The last two digits are tested first because 11 to 13 take "th" whatever their last digit: 21
  // gives 21st, but 111 gives 111th.
  int tens = *n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : *n % 10 == 1             ? "st"
                       : *n % 10 == 2             ? "nd"
                       : *n % 10 == 3             ? "rd"
                                                  : "th";
  return std::to_string(*n) + suffix;
}

// Entries up to the first empty one, as the service reads them.
template <typename Each>
std::vector<std::string> ListEntries(TBrellRegIniFile& store, std::string_view section,
                                     TextListHandle list, Each each) {
  std::vector<std::string> entries;
  for (int n = list.row->first_index; n <= list.row->last_index; ++n) {
    std::string entry = ReadValue(store, section, list, n);
    // A gap ends the list: with the first and third entries filled and the second empty, only the
    // first is returned.
    if (entry.empty()) break;
    entries.push_back(each(entry));
  }
  return entries;
}

std::string Plural(int32_t n, const char* one, const char* many) {
  return n == 1 ? std::string(one) : std::to_string(n) + " " + many;
}

// What each part says; `never` is set when that part lets the job never start.
struct Words {
  // Days: before a start time ("weekdays") and after an interval ("on weekdays");
  // "every day" has no tail.
  std::string lead;
  std::string tail;
  std::string never;
};

Words Days(TBrellRegIniFile& store, std::string_view section) {
  switch (ReadValue(store, section, values::kFrequency)) {
    case 0:
      return {"", "", "no days chosen"};
    case 2:
      return {"on odd days of the month", "on odd days of the month", ""};
    case 3:
      return {"on even days of the month", "on even days of the month", ""};
    case 4: {
      std::string mask = ReadValue(store, section, values::kFrequencyData);
      std::vector<std::string> days;
      // Each place is one weekday from Sunday on, so "0101000" gives Mondays and Wednesdays; a
      // short mask leaves the days it lacks unmarked.
      for (size_t i = 0; i < 7 && i < mask.size(); ++i) {
        if (mask[i] == '1') days.push_back(std::string(kDayNames[i]) + "s");
      }
      // Text after the seventh place is ignored here as in the loop above, so it can't spoil the
      // match.
      std::string marked = mask.substr(0, 7);
      if (days.empty()) return {"", "", "no weekday marked"};
      if (days.size() == 7) return {"every day", "", ""};
      if (marked == "0111110") return {"weekdays", "on weekdays", ""};
      if (marked == "1000001") return {"weekends", "on weekends", ""};
      return {"on " + Join(days), "on " + Join(days), ""};
    }
    case 5: {
      std::vector<std::string> dates =
          ListEntries(store, section, values::kFreq, [](const std::string& e) { return e; });
      if (dates.empty()) return {"", "", "no dates listed"};
      return {"on " + Join(dates), "on " + Join(dates), ""};
    }
    case 6: {
      // Entries 1 and 15 become "on the 1st and 15th of the month"; one that is no number stays,
      // in quotes.
      std::vector<std::string> days = ListEntries(store, section, values::kFreq, Ordinal);
      if (days.empty()) return {"", "", "no days of the month listed"};
      std::string text = "on the " + Join(days) + " of the month";
      return {text, text, ""};
    }
    case 7:
      return {"on the last day of the month", "on the last day of the month", ""};
    case 8: {
      static const char* const kWeeks[] = {"first", "second", "third", "last"};
      std::string data = ReadValue(store, section, values::kFrequencyData);
      // The length is tested first, so data[1] exists. It is the weekday digit and data[0] the
      // week: "15" reads "on the second Friday of the month", while "95" names no such week and
      // reads "on Fridays".
      if (data.size() < 2 || data[1] < '0' || data[1] > '6') return {"", "", "no weekday chosen"};
      std::string day = kDayNames[data[1] - '0'];
      std::string text =
          data[0] >= '0' && data[0] <= '3'
              ? "on the " + std::string(kWeeks[data[0] - '0']) + " " + day + " of the month"
              : "on " + day + "s";
      return {text, text, ""};
    }
    case 9: {
      std::string start = ReadValueOr(store, section, values::kFrequencyData, "1900/01/01");
      // Puts slashes at both separator places whatever stood there, so "2002-04-15" becomes
      // "2002/04/15"; eight characters are needed for index 7.
      if (start.size() >= 8) start[4] = start[7] = '/';
      std::optional<int32_t> n = ParseInt32(ReadValueOr(store, section, values::kFreq, 0, "0"));
      if (!n || *n == 0) return {"", "", "every 0 days"};
      // The fallback date doubles as the mark for no start date, so a stored 1900/01/01 reads the
      // same as none.
      if (start == "1900/01/01" || !ParseDateText(start)) return {"", "", "no start date"};
      std::string text = "every " + Plural(*n, "day", "days") + " from " + start;
      return {text, text, ""};
    }
    // The remaining numbers, 1 among them, read as every day.
    default:
      return {"every day", "", ""};
  }
}

// The earliest and latest start and the pause: " from 08:00 to 18:00".
std::string Window(TBrellRegIniFile& store, std::string_view section) {
  using namespace values;
  bool from = ReadValue(store, section, kCustStartFlag);
  bool until = ReadValue(store, section, kCustEndFlag);
  // Each part brings its own leading space or comma, so out can stay empty and be appended as it
  // is.
  std::string out;
  if (from) {
    out += " from " +
           Clock(ReadValue(store, section, kCustStartHr), ReadValue(store, section, kCustStartMin));
  }
  if (until) {
    // An end without a start reads "until 18:00", with one "from 08:00 to 18:00".
    out += std::string(from ? " to " : " until ") +
           Clock(ReadValue(store, section, kCustEndHr), ReadValue(store, section, kCustEndMin));
  }
  if (ReadValue(store, section, kCustPauseFlag)) {
    out += ", not between " +
           Clock(ReadValue(store, section, kCustPauseStartHr),
                 ReadValue(store, section, kCustPauseStartMin)) +
           " and " +
           Clock(ReadValue(store, section, kCustPauseEndHr),
                 ReadValue(store, section, kCustPauseEndMin));
  }
  return out;
}

std::string Exclusions(TBrellRegIniFile& store, std::string_view section) {
  bool own = ReadValue(store, section, values::kExclDates);
  bool group = ReadValue(store, section, values::kGlobalDateExclude);
  if (own && group) return ", except on its own and the group's excluded dates";
  if (own) return ", except on its excluded dates";
  if (group) return ", except on the group's excluded dates";
  return "";
}

// "07:15:00" as "07:15"; an entry of another form as it is.
std::string ListedTime(const std::string& entry) {
  if (entry.size() == 8 && entry.compare(5, 3, ":00") == 0) return entry.substr(0, 5);
  return entry;
}

}  // namespace

std::string ScheduleInWords(TBrellRegIniFile& store, std::string_view section) {
  int32_t type = ReadValue(store, section, values::kCustomTimeType);
  // Returned before any day is read, so an on-demand job shows neither days nor exclusions.
  if (type == 5) return "on demand";
  // The count for types 3, 4 and 6: minutes for the first two, seconds for the last. The other
  // types don't use it.
  int32_t n = ReadValue(store, section, values::kCustomTimeHourMin);
  std::string time;
  std::string never;
  bool at_times = false;
  switch (type) {
    case 0:
      at_times = true;
      time = "at " + Clock(ReadValue(store, section, values::kHour),
                           ReadValue(store, section, values::kMin),
                           ReadValue(store, section, values::kSec));
      break;
    case 1: {
      std::vector<std::string> minutes =
          ListEntries(store, section, values::kCustomTime, [](const std::string& e) { return e; });
      if (minutes.empty()) never = "no minutes listed";
      time = std::string(minutes.size() == 1 ? "at minute " : "at minutes ") + Join(minutes) +
             " past every hour";
      break;
    }
    case 2: {
      at_times = true;
      std::vector<std::string> times = ListEntries(store, section, values::kCustomTime, ListedTime);
      if (times.empty()) never = "no times listed";
      time = "at " + Join(times);
      break;
    }
    case 3:
      if (n == 0) never = "every 0 minutes";
      time = "every " + Plural(n, "minute", "minutes");
      break;
    case 4:
      if (n == 0) never = "0 minutes after the service starts";
      time = Plural(n, "minute", "minutes") + " after the service starts";
      if (ReadValue(store, section, values::kCalOption1)) time += ", at most once a day";
      break;
    case 6:
      if (n == 0) never = "every 0 seconds";
      time = "every " + Plural(n, "second", "seconds");
      break;
    default:
      never = "custom time type " + std::to_string(type);
  }
  Words days = Days(store, section);
  // A reason from the time goes ahead of one from the days, so only one is given.
  if (never.empty()) never = days.never;
  if (!never.empty()) return "never (" + never + ")";
  std::string window = Window(store, section);
  // A fixed time follows the days, "weekdays at 07:15", while an interval comes before its window
  // and days, "every 5 minutes from 08:00 to 18:00 on weekdays". An empty tail adds no stray
  // space.
  std::string text = at_times ? days.lead + " " + time + window
                              : time + window + (days.tail.empty() ? "" : " " + days.tail);
  return text + Exclusions(store, section);
}

}  // namespace vx
