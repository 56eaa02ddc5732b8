/*
 * Turns the dates of vCard and CSV files into a Birthday, and a card's three integers into a BDAY
 * value. ParseCsvDate tries slashes, then dots, and hands what is left to ParseVcardDate; both
 * refuse text by returning nullopt. Parsing checks only rough ranges, while BdayValue checks the
 * day against the length of the month, once it has settled the century.
 */
#include "formats/birthdays.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <vector>

#include "files/output_clock.h"
#include "text/text_format.h"

namespace orvan::formats {
namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes digits only; callers check with AllDigits first.
int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Month 0 goes only with day 0, a year alone; day 0 with a month is allowed for YYYY-MM.
bool Plausible(const Birthday& b) {
  return b.month >= 0 && b.month <= 12 && b.day >= 0 && b.day <= 31 && (b.month != 0 || b.day == 0);
}

// Empty parts are kept, so "15.3." gives three. The parts are views into s and live no longer than
// its text.
std::vector<std::string_view> SplitAt(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t a = 0;
  for (size_t b; (b = s.find(sep, a)) != std::string_view::npos; a = b + 1) parts.push_back(s.substr(a, b - a));
  parts.push_back(s.substr(a));
  return parts;
}

// Day, month and year in a row of three numbers, of one of the forms the
// CSV dates use; a two-digit year is taken as written.
std::optional<Birthday> FromParts(int day, int month, std::string_view year) {
  Birthday b{Number(year), month, day, true};
  if (year.size() > 4 || !Plausible(b) || month == 0) return std::nullopt;
  return b;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysIn(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

Ymd Today() {
  std::time_t now = OutputClock();
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<Birthday> ParseVcardDate(std::string_view v) {
  v = TrimSpace(v);
  if (size_t t = v.find('T'); t != std::string_view::npos) v = v.substr(0, t);
  const bool no_year = v.rfind("--", 0) == 0;
  // Noted before the dashes are dropped: 1962-03 is a year and month, while 196203 is refused.
  const bool dashes = v.find('-') != std::string_view::npos;
  std::string s;
  for (char c : v)
    if (c != '-') s.push_back(c);
  if (!AllDigits(s)) return std::nullopt;
  Birthday b;
  std::string_view d(s);
  if (no_year) {
    if (s.size() != 4) return std::nullopt;
    b = {0, Number(d.substr(0, 2)), Number(d.substr(2, 2)), false};
  } else if (s.size() == 8) {
    b = {Number(d.substr(0, 4)), Number(d.substr(4, 2)), Number(d.substr(6, 2)), true};
  } else if (s.size() == 6 && dashes) {
    b = {Number(d.substr(0, 4)), Number(d.substr(4, 2)), 0, true};  // YYYY-MM
  } else if (s.size() == 4 && !dashes) {
    b = {Number(d), 0, 0, true};  // a year alone
  } else {
    return std::nullopt;
  }
  if (!Plausible(b)) return std::nullopt;
  return b;
}

std::optional<Birthday> ParseCsvDate(std::string_view text, bool& none) {
  text = TrimSpace(text);
  none = text.empty() || text == "0/0/00" || text == "0/0/0000";
  if (none) return std::nullopt;
  for (char sep : {'/', '.'}) {
    std::vector<std::string_view> p = SplitAt(text, sep);
    if (p.size() == 2 && sep == '.' && p[1].empty()) p.pop_back();  // "15.3."
    if (p.size() != 3 || !std::all_of(p.begin(), p.end(), AllDigits)) continue;
    // Four digits in front can only be a year, so this comes before the day and month are told
    // apart.
    if (p[0].size() == 4) return FromParts(Number(p[2]), Number(p[1]), p[0]);  // 1962/03/15
    if (sep == '.') return FromParts(Number(p[0]), Number(p[1]), p[2]);
    // Month first, as Outlook writes it in the United States; a first
    // number past 12 can only be the day.
    const int a = Number(p[0]), b = Number(p[1]);
    // 3/15/1962 has a = 3 and gives 15 March; 13/13/1962 takes 13 as the month too and is refused.
    return a > 12 ? FromParts(a, b, p[2]) : FromParts(b, a, p[2]);
  }
  return ParseVcardDate(text);
}

std::string BdayValue(int month, int day, int year, Ymd today) {
  if (month < 1 || month > 12 || year < 0 || year > 99 || day < 1) return "";
  char buf[16];
  if (year == 0) {
    // 2000 is a leap year, so 29 February without a year passes.
    if (day > DaysIn(month, 2000)) return "";
    std::snprintf(buf, sizeof buf, "--%02d%02d", month, day);
    return buf;
  }
  int full = 2000 + year;
  // Compares year, month and day in that order. With 15 June 2026 as today, 6/15/26 stays 2026,
  // but 6/16/26 would be tomorrow and becomes 1926.
  if (std::tie(full, month, day) > std::tie(today.year, today.month, today.day)) full -= 100;
  if (day > DaysIn(month, full)) return "";
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", full, month, day);
  return buf;
}

}  // namespace orvan::formats
