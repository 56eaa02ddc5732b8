#include "formats/birthday_calendar.h"

#include <algorithm>
#include <cstdio>

#include "formats/card_export.h"

namespace orvan::formats {
namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (the civil-from-days arithmetic of a 400-year era).
long DaysOf(Ymd d) {
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<long>(era) * 146097 + doe - 719468;
}

Ymd DateOf(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long doe = days - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

std::string DateText(Ymd d, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, d.year, d.month, d.day);
  return text;
}
std::string IsoDate(Ymd d) { return DateText(d, "%04d-%02d-%02d"); }
std::string IcsDate(Ymd d) { return DateText(d, "%04d%02d%02d"); }

const char* WeekdayName(Ymd d) {
  constexpr const char* kNames[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // 1970-01-01 was a Thursday
  const long n = DaysOf(d) % 7;
  return kNames[n < 0 ? n + 7 : n];
}

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date without a year is placed in this year, a leap year (so that 29
// February is a day of it) long before anyone living was born, and marked
// as a year to leave out, as the large calendar servers mark it.
constexpr int kNoYear = 1604;

std::string StampText(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// A REV as the side file keeps it is already an iCalendar UTC date-time.
bool IsUtcStamp(std::string_view rev) {
  if (rev.size() != 16 || rev[8] != 'T' || rev[15] != 'Z') return false;
  for (size_t i = 0; i < 15; ++i)
    if (i != 8 && (rev[i] < '0' || rev[i] > '9')) return false;
  return true;
}

void Line(std::string& out, std::string_view line) { out += FoldLine(line); }

void AppendEvent(std::string& out, const BirthdayOf& b, const CalendarOptions& options) {
  const bool leap_day = b.month == 2 && b.day == 29;
  const Ymd start{b.year.value_or(kNoYear), b.month, b.day};
  Line(out, "BEGIN:VEVENT");
  Line(out, "UID:" + EscapeText(BirthdayEventUid(b)));
  Line(out, "DTSTAMP:" + (IsUtcStamp(b.rev) ? b.rev : StampText(options.stamp)));
  Line(out, "DTSTART;VALUE=DATE:" + IcsDate(start));
  Line(out, "DTEND;VALUE=DATE:" + IcsDate(DateOf(DaysOf(start) + 1)));
  // A yearly rule on 29 February fires only in leap years; the last day of
  // February is the 29th in those and the 28th in the others.
  Line(out, leap_day ? "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "RRULE:FREQ=YEARLY");
  Line(out, "SUMMARY:" + EscapeText("Birthday: " + b.name));
  Line(out, "TRANSP:TRANSPARENT");
  Line(out, "CATEGORIES:BIRTHDAY");
  if (!b.year) Line(out, "X-APPLE-OMIT-YEAR:" + std::to_string(kNoYear));
  if (options.remind_days) {
    Line(out, "BEGIN:VALARM");
    Line(out, "ACTION:DISPLAY");
    Line(out, "DESCRIPTION:" + EscapeText("Birthday: " + b.name));
    Line(out, "TRIGGER:-P" + std::to_string(*options.remind_days) + "D");
    Line(out, "END:VALARM");
  }
  Line(out, "END:VEVENT");
}

std::string CalendarOf(const std::vector<const BirthdayOf*>& birthdays, const CalendarOptions& options) {
  std::string out;
  Line(out, "BEGIN:VCALENDAR");
  Line(out, "VERSION:2.0");
  Line(out, "PRODID:" + EscapeText(options.prodid));
  Line(out, "CALSCALE:GREGORIAN");
  for (const BirthdayOf* b : birthdays) AppendEvent(out, *b, options);
  Line(out, "END:VCALENDAR");
  return out;
}

// Text for remind's MSG: % starts a substitution ("%%" is one %), [ an
// expression (a string expression gives one [); a line break would end the
// line.
std::string RemindText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '%')
      out += "%%";
    else if (c == '[')
      out += "[\"[\"]";
    else if (c == '\n' || c == '\r')
      out.push_back(' ');
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

std::optional<BirthdayOf> BirthdayOfDate(int month, int day, int year, Ymd today) {
  // The value BDAY would hold: it settles the century and which dates exist.
  const std::string value = BdayValue(month, day, year, today);
  if (value.empty()) return std::nullopt;
  BirthdayOf b;
  b.month = month;
  b.day = day;
  if (value.rfind("--", 0) != 0) b.year = std::stoi(value.substr(0, 4));
  return b;
}

Ymd BirthdayIn(const BirthdayOf& b, int year) {
  if (b.month == 2 && b.day == 29 && !IsLeapYear(year)) return {year, 2, 28};
  return {year, b.month, b.day};
}

std::vector<UpcomingBirthday> UpcomingBirthdays(const std::vector<BirthdayOf>& birthdays, Ymd today, int days) {
  const long first = DaysOf(today), last = first + std::max(days, 0);
  const int last_year = DateOf(last).year;
  std::vector<UpcomingBirthday> found;
  for (const BirthdayOf& b : birthdays) {
    for (int y = today.year; y <= last_year; ++y) {
      const Ymd date = BirthdayIn(b, y);
      const long n = DaysOf(date);
      if (n < first || n > last) continue;
      // Never an age before the birth itself.
      if (b.year && y < *b.year) continue;
      UpcomingBirthday u{date, std::nullopt, &b};
      if (b.year) u.age = y - *b.year;
      found.push_back(u);
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const UpcomingBirthday& a, const UpcomingBirthday& b) { return DaysOf(a.date) < DaysOf(b.date); });
  return found;
}

std::string UpcomingText(const std::vector<UpcomingBirthday>& upcoming) {
  std::string out;
  for (const UpcomingBirthday& u : upcoming) {
    out += IsoDate(u.date) + " " + WeekdayName(u.date) + "  " + u.who->name;
    if (u.age) out += "  turns " + std::to_string(*u.age);
    if (!u.who->code.empty()) out += "  " + u.who->code;
    out += "\n";
  }
  return out;
}

std::string UpcomingTsv(const std::vector<UpcomingBirthday>& upcoming) {
  std::string out;
  for (const UpcomingBirthday& u : upcoming)
    out += IsoDate(u.date) + "\t" + u.who->name + "\t" + (u.age ? std::to_string(*u.age) : "") + "\t" + u.who->code +
           "\n";
  return out;
}

std::string BirthdayEventUid(const BirthdayOf& b) {
  std::string_view uid = b.uid;
  if (uid.rfind("urn:uuid:", 0) == 0) uid.remove_prefix(9);
  return std::string(uid) + "-birthday";
}

std::string BirthdayCalendar(const std::vector<BirthdayOf>& birthdays, const CalendarOptions& options) {
  std::vector<const BirthdayOf*> all;
  for (const BirthdayOf& b : birthdays) all.push_back(&b);
  return CalendarOf(all, options);
}

std::string BirthdayEventFile(const BirthdayOf& b, const CalendarOptions& options) { return CalendarOf({&b}, options); }

std::string RemindLines(const std::vector<BirthdayOf>& birthdays, std::optional<int> remind_days) {
  std::string out;
  const std::string advance = remind_days ? " +" + std::to_string(*remind_days) : "";
  for (const BirthdayOf& b : birthdays) {
    // 29 February as the day before 1 March: the 28th in a year without a
    // 29th (remind's "--1" counts back over every day).
    const std::string when = b.month == 2 && b.day == 29 ? "1 Mar --1"
                                                         : std::to_string(b.day) + " " + kMonthNames[b.month - 1];
    out += "REM " + when + advance + " MSG " + RemindText("Birthday: " + b.name);
    if (b.year) out += " (turns [year(trigdate())-" + std::to_string(*b.year) + "])";
    out += "\n";
  }
  return out;
}

}  // namespace orvan::formats
