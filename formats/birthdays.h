#pragma once
// Dates of birth between the card's three integers (month, day and a
// two-digit year, year 0 for a date without a year) and the dates of vCard
// and CSV files.
#include <optional>
#include <string>
#include <string_view>

namespace orvan::formats {

// A date as a file gives it; year as written (1962, 62), 0 without one.
struct Birthday {
  int year = 0;
  int month = 0;  // 0: only a year
  int day = 0;
  bool has_year = false;

  friend bool operator==(const Birthday&, const Birthday&) = default;
};

struct Ymd {
  int year, month, day;
};
// Today in the local time zone, by the output clock (files/output_clock.h).
Ymd Today();

// The dates of vCard's BDAY: YYYYMMDD, YYYY-MM-DD, --MMDD, --MM-DD,
// YYYY-MM and a year alone; a time after T is left out.
std::optional<Birthday> ParseVcardDate(std::string_view text);
// The dates of CSV files: those of vCard, M/D/YYYY (D/M/YYYY when the first
// number is past 12), D.M.YYYY and YYYY/MM/DD. "" and Outlook's 0/0/00 are
// no date: `none` is set and nullopt returned.
std::optional<Birthday> ParseCsvDate(std::string_view text, bool& none);

// The BDAY value of the card's date, or "" when BDAY cannot hold it: year 0
// is a date without a year (--MMDD); any other year of 1 to 99 goes to the
// century that puts the birthday before `today`. A day the month does not
// have in that year is "" too.
std::string BdayValue(int month, int day, int year, Ymd today);

}  // namespace orvan::formats
