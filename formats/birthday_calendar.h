#pragma once
// The birthdays of the cards: who has one soon, and the same dates as a
// calendar (iCalendar, one yearly all-day event a card) or as lines for the
// remind program. A date without a year (year 0 on a card) gives no age;
// 29 February falls on 28 February in the years that have no 29th.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/birthdays.h"

namespace orvan::formats {

// One card's birthday, as the calendar and the list give it.
struct BirthdayOf {
  int month = 0, day = 0;
  std::optional<int> year;  // the year of birth, where the card has one
  std::string name;         // UTF-8, as the phone list writes it; "(no name)"
  std::string code;         // the look-up code, UTF-8, trimmed
  std::string uid;          // the card's UID; "" where it has none
  std::string rev;          // its REV ("20240131T120000Z"); "" where unknown
};

// The birthday of a card's three integers, or nullopt where they are no date
// a calendar can hold (month 0, a day the month never has, a year 1 to 99
// whose century puts 29 February in a year without one). The two-digit year
// goes to the century that puts the birth before `today`.
std::optional<BirthdayOf> BirthdayOfDate(int month, int day, int year, Ymd today);

// The day the birthday falls on in `year`: 29 February is 28 February in a
// year without a 29th.
Ymd BirthdayIn(const BirthdayOf& b, int year);

// One birthday in a range of days.
struct UpcomingBirthday {
  Ymd date;
  std::optional<int> age;  // the age reached that day, where the year is known
  const BirthdayOf* who = nullptr;
};

// The birthdays from `today` to `days` days after it (both included), in date
// order; on one day in the order of `birthdays`.
std::vector<UpcomingBirthday> UpcomingBirthdays(const std::vector<BirthdayOf>& birthdays, Ymd today, int days);

// "2026-03-15  SMITH, JOHN Q  64  FRIEN" lines (text) or
// "2026-03-15<TAB>SMITH, JOHN Q<TAB>64<TAB>FRIEN" lines (tsv).
std::string UpcomingText(const std::vector<UpcomingBirthday>& upcoming);
std::string UpcomingTsv(const std::vector<UpcomingBirthday>& upcoming);

// What goes into an iCalendar file of birthdays.
struct CalendarOptions {
  std::optional<int> remind_days;  // an alarm that many days before
  std::time_t stamp = 0;           // DTSTAMP where a card has no REV
  std::string prodid;              // the calendar's PRODID
};

// The UID of the event of a birthday: derived from the card's UID, so that a
// second export gives the same event again.
std::string BirthdayEventUid(const BirthdayOf& b);

// An iCalendar (RFC 5545) file with one event a birthday.
std::string BirthdayCalendar(const std::vector<BirthdayOf>& birthdays, const CalendarOptions& options);
// An iCalendar file of one birthday alone, for a calendar folder.
std::string BirthdayEventFile(const BirthdayOf& b, const CalendarOptions& options);

// "REM 15 Mar +7 MSG ..." lines for remind; `remind_days` gives the +N.
std::string RemindLines(const std::vector<BirthdayOf>& birthdays, std::optional<int> remind_days);

}  // namespace orvan::formats
