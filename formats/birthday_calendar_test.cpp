/*
 * Checks the birthday dates, the upcoming lists and the calendar and remind exports, first against
 * written-out results and then by giving the exports to outside programs. Person() builds cards
 * through BirthdayOfDate with a fixed day as today, and Everyone() gathers them into the set that
 * the later tests share. For the outside readers a file goes into a temporary folder, shell
 * commands turn what the program prints into lines of date and summary, and these are compared as
 * sets with the days BirthdayIn gives. Those tests need python3, calcurse, khal, remind and mawk
 * on the machine.
 */
#include "formats/birthday_calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orvan::formats {
namespace {

// Fixed, so that a two-digit year goes to the same century whenever the tests run: with this date
// 99 is 1999 and 1 is 2001, and the ages expected below rest on that.
constexpr Ymd kToday{2026, 12, 21};

BirthdayOf Person(const char* name, int month, int day, int year, const char* uid) {
  std::optional<BirthdayOf> b = BirthdayOfDate(month, day, year, kToday);
  // EXPECT rather than ASSERT, because ASSERT works only in a function that returns void. After a
  // refused date the test is marked failed, and value_or lets the code go on without reading an
  // empty optional.
  EXPECT_TRUE(b) << name;
  BirthdayOf out = b.value_or(BirthdayOf{});
  out.name = name;
  out.uid = uid;
  out.code = "FRIEN";
  return out;
}

// The set every reader of the calendar is checked with: a year, no year,
// 29 February, the last and the first day of the year, a card without a
// name.
std::vector<BirthdayOf> Everyone() {
  // Years are two digits as on a card, 0 for none. One UID has no urn:uuid: prefix, so that both
  // forms reach the event UIDs.
  return {Person("SMITH, JOHN Q", 3, 15, 62, "urn:uuid:0b9d3a4e-1111-4a7e-9c1e-000000000001"),
          Person("NOYEAR, ANNA", 7, 4, 0, "urn:uuid:0b9d3a4e-1111-4a7e-9c1e-000000000002"),
          Person("LEAP, LEO", 2, 29, 64, "urn:uuid:0b9d3a4e-1111-4a7e-9c1e-000000000003"),
          Person("LEAPLESS, LIA", 2, 29, 0, "phone-uid-4"),
          Person("LAST, DAY", 12, 31, 99, "urn:uuid:0b9d3a4e-1111-4a7e-9c1e-000000000005"),
          Person("FIRST, DAY", 1, 1, 1, "urn:uuid:0b9d3a4e-1111-4a7e-9c1e-000000000006"),
          Person("(no name)", 10, 9, 80, "urn:uuid:0b9d3a4e-1111-4a7e-9c1e-000000000007")};
}

TEST(BirthdayDates, TheCardsIntegersAsABirthday) {
  struct Case {
    int month, day, year;
    std::optional<int> full_year;  // nullopt: no date a calendar holds
    // Needed beside full_year: a date without a year is valid and has nullopt there too.
    bool valid;
  } cases[] = {
      {3, 15, 62, 1962, true},   {3, 15, 0, std::nullopt, true},  // year 0: a date without a year
      {12, 21, 26, 2026, true},  // today: this century
      {12, 22, 26, 1926, true},  // tomorrow: the birth was before today
      {2, 29, 64, 1964, true},   {2, 29, 0, std::nullopt, true},
      {2, 29, 65, std::nullopt, false},  // 1965 had no 29 February
      {0, 15, 62, std::nullopt, false},  {13, 1, 62, std::nullopt, false}, {4, 31, 62, std::nullopt, false},
      {-3, 4, 62, std::nullopt, false},  {3, 0, 62, std::nullopt, false},  {3, 4, -1, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "-" + std::to_string(c.day) + "-" + std::to_string(c.year));
    std::optional<BirthdayOf> b = BirthdayOfDate(c.month, c.day, c.year, kToday);
    ASSERT_EQ(b.has_value(), c.valid);
    if (b) {
      EXPECT_EQ(b->year, c.full_year);
    }
  }
}

TEST(BirthdayDates, UpcomingAcrossTheYearsEndAndAround29February) {
  // Each result refers to its birthday through a plain pointer, so the list is kept in a variable
  // that outlives the results.
  const std::vector<BirthdayOf> all = Everyone();
  struct Case {
    Ymd today;
    int days;
    std::vector<std::string> expected;  // "date name age"
  } cases[] = {
      // From today to the new year: 31 December, then 1 January of the next.
      {{2026, 12, 21}, 30, {"2026-12-31 LAST, DAY 27", "2027-01-01 FIRST, DAY 26"}},
      {{2026, 12, 31}, 0, {"2026-12-31 LAST, DAY 27"}},  // today itself, and only today
      {{2026, 12, 30}, 1, {"2026-12-31 LAST, DAY 27"}},
      // 29 February on the 28th in a year without one, on the 29th in one.
      {{2027, 2, 20}, 10, {"2027-02-28 LEAP, LEO 63", "2027-02-28 LEAPLESS, LIA -"}},
      {{2028, 2, 28}, 1, {"2028-02-29 LEAP, LEO 64", "2028-02-29 LEAPLESS, LIA -"}},
      {{2028, 2, 28}, 0, {}},
      // Without a year, no age.
      {{2027, 7, 1}, 5, {"2027-07-04 NOYEAR, ANNA -"}},
      // Past a year ahead, a birthday comes twice.
      {{2026, 3, 1}, 400, {"2026-03-15 SMITH, JOHN Q 64", "2026-07-04 NOYEAR, ANNA -", "2026-10-09 (no name) 46",
                           "2026-12-31 LAST, DAY 27", "2027-01-01 FIRST, DAY 26", "2027-02-28 LEAP, LEO 63",
                           "2027-02-28 LEAPLESS, LIA -", "2027-03-15 SMITH, JOHN Q 65"}},
  };
  // For the longest range, 400 days from 1 March 2026 reach 5 April 2027, so 15 March comes twice
  // but 4 July once. An age is the year of the day less the year of birth, 2027 - 1964 = 63 for
  // LEAP, LEO, even where the day moves to the 28th.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                 std::to_string(c.today.day) + " +" + std::to_string(c.days));
    std::vector<std::string> got;
    for (const UpcomingBirthday& u : UpcomingBirthdays(all, c.today, c.days)) {
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", u.date.year, u.date.month, u.date.day);
      got.push_back(std::string(date) + " " + u.who->name + " " + (u.age ? std::to_string(*u.age) : "-"));
    }
    // Compared as vectors, so the order counts as well: the two birthdays of 28 February must come
    // in the order Everyone() lists them.
    EXPECT_EQ(got, c.expected);
  }
}

TEST(BirthdayDates, TheListForPeopleAndForScripts) {
  const std::vector<BirthdayOf> all = Everyone();
  // Five days from 27 February 2027 reach 4 March, which takes in just the two birthdays of 29
  // February, one with an age and one without.
  const std::vector<UpcomingBirthday> soon = UpcomingBirthdays(all, {2027, 2, 27}, 5);
  // A missing age leaves its field empty between two tabs, so that a script finds the code in the
  // same column; the text form below drops the age altogether.
  EXPECT_EQ(UpcomingTsv(soon),
            "2027-02-28\tLEAP, LEO\t63\tFRIEN\n"
            "2027-02-28\tLEAPLESS, LIA\t\tFRIEN\n");
  EXPECT_EQ(UpcomingText(soon),
            "2027-02-28 Sun  LEAP, LEO  turns 63  FRIEN\n"
            "2027-02-28 Sun  LEAPLESS, LIA  FRIEN\n");
}

TEST(BirthdayCalendarFile, EventsKeepTheirUidsAndTheSameCardsGiveTheSameBytes) {
  std::vector<BirthdayOf> all = Everyone();
  // Only this card gets a REV, so that both sources of DTSTAMP turn up in one file.
  all[0].rev = "20240131T120000Z";
  // The stamp is 2025-01-01 00:00:00 UTC in seconds, as the DTSTAMP looked for below shows. Being
  // fixed, it also lets two exports be compared byte for byte.
  const CalendarOptions options{std::nullopt, 1735689600, "-//orvan//orvan-cards 1.0.0//EN"};
  const std::string first = BirthdayCalendar(all, options);
  EXPECT_EQ(first, BirthdayCalendar(all, options));
  // The event's UID is the card's without urn:uuid: and with -birthday added; a UID without that
  // prefix, as in the next check, is kept whole.
  EXPECT_NE(first.find("UID:0b9d3a4e-1111-4a7e-9c1e-000000000001-birthday\r\n"), std::string::npos);
  EXPECT_NE(first.find("UID:phone-uid-4-birthday\r\n"), std::string::npos);
  EXPECT_NE(first.find("DTSTAMP:20240131T120000Z\r\n"), std::string::npos);  // the card's REV
  EXPECT_NE(first.find("DTSTAMP:20250101T000000Z\r\n"), std::string::npos);  // the stamp given
  // Every line ends in CRLF and none is longer than 75 octets.
  std::istringstream lines(first);
  for (std::string line; std::getline(lines, line);) {
    // Stops the test before back(), which must not be called on an empty string.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    // getline takes off the LF but leaves the CR, so 75 octets of text make a size of 76.
    EXPECT_LE(line.size(), 76U) << line;
  }
}

// What a reader printed, as "YYYY-MM-DD SUMMARY" lines, compared with the
// dates the program itself gives each birthday in 2027 to 2030.
std::set<std::string> ExpectedDays(const std::vector<BirthdayOf>& all, bool with_summary = true) {
  std::set<std::string> days;
  for (const BirthdayOf& b : all)
    for (int y = 2027; y <= 2030; ++y) {
      // For 29 February this gives the 29th in 2028 and the 28th in 2027, 2029 and 2030, which the
      // readers must work out from the exported rule by themselves.
      const Ymd d = BirthdayIn(b, y);
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
      days.insert(std::string(date) + (with_summary ? " Birthday: " + b.name : ""));
    }
  return days;
}

// Being a set, the result ignores order and repeated lines, so the readers may print a day's
// events in whatever order they like. A file that cannot be opened gives an empty set.
std::set<std::string> LinesOf(const std::string& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.insert(line);
  return lines;
}

// The result is 0 when the command succeeds. For a pipeline the shell reports the status of the
// last command alone.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// GoogleTest builds a new fixture for each test, so each has its own folder and its own copy of
// the calendar, and no reader sees another's database.
class BirthdayCalendarReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    all_ = Everyone();
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // reader opens it. Binary mode keeps the CRLF line ends as they were made.
    std::ofstream(dir_.File("birthdays.ics"), std::ios::binary)
        << BirthdayCalendar(all_, {std::nullopt, 1735689600, "-//orvan//orvan-cards 1.0.0//EN"});
  }
  std::vector<BirthdayOf> all_;
  test::TempDir dir_;
};

TEST_F(BirthdayCalendarReaders, PythonIcalendarExpandsEveryRuleToTheRightDays) {
  // Debian's python3, where python3-icalendar and dateutil are installed.
  const std::string script = dir_.File("expand.py");
  // The rule is expanded from midnight of DTSTART, since the all-day start is a date and dateutil
  // works with datetimes. inc=True keeps both limits, which matters here: FIRST, DAY falls on 1
  // January 2027 and LAST, DAY on 31 December 2030.
  std::ofstream(script) << "import sys, datetime, icalendar\n"
                           "from dateutil.rrule import rrulestr\n"
                           "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                           "lo, hi = datetime.datetime(2027, 1, 1), datetime.datetime(2030, 12, 31)\n"
                           "for ev in cal.walk('VEVENT'):\n"
                           "    start = ev.decoded('DTSTART')\n"
                           "    assert ev.decoded('DTEND') - start == datetime.timedelta(days=1)\n"
                           "    assert str(ev['TRANSP']) == 'TRANSPARENT'\n"
                           "    rule = rrulestr(ev['RRULE'].to_ical().decode(), dtstart=datetime.datetime.combine("
                           "start, datetime.time()))\n"
                           "    for d in rule.between(lo, hi, inc=True):\n"
                           "        print(d.date().isoformat(), str(ev['SUMMARY']))\n";
  // A failed assert in the script makes python3 exit with a status other than 0, so a wrong length
  // or TRANSP stops the test here.
  ASSERT_EQ(Shell("/usr/bin/python3 " + script + " " + dir_.File("birthdays.ics") + " > " + dir_.File("out")), 0);
  EXPECT_EQ(LinesOf(dir_.File("out")), ExpectedDays(all_));
}

TEST_F(BirthdayCalendarReaders, CalcurseImportsEveryBirthdayOnItsDay) {
  // -D keeps calcurse's data in the temporary folder, and the import and the query below must name
  // the same one.
  ASSERT_EQ(Shell("calcurse -D " + dir_.File("cc") + " -i " + dir_.File("birthdays.ics") + " >/dev/null 2>&1 </dev/null"),
            0);
  // calcurse prints "MM/DD/YY:" and then " * SUMMARY" lines for each day.
  ASSERT_EQ(Shell("calcurse -D " + dir_.File("cc") + " -Q --from 01/01/2027 --to 12/31/2030 </dev/null | mawk '"
                "/^[0-9][0-9]\\/[0-9][0-9]\\/[0-9][0-9]:$/ { split($0, d, /[\\/:]/); day = \"20\" d[3] \"-\" d[1] "
                "\"-\" d[2]; next } /^ \\* / { sub(/^ \\* /, \"\"); print day, $0 }' > " +
                dir_.File("out")),
            0);
  // The awk step remembers each heading and puts it before the summaries that follow: "02/28/27:"
  // splits into 02, 28 and 27 and becomes 2027-02-28.
  EXPECT_EQ(LinesOf(dir_.File("out")), ExpectedDays(all_));
}

TEST_F(BirthdayCalendarReaders, KhalImportsEveryBirthdayOnItsDay) {
  const std::string conf = dir_.File("khal.conf");
  ASSERT_EQ(Shell("mkdir -p " + dir_.File("cal") + " " + dir_.File("db")), 0);
  // ISO dates in the configuration let khal read the range given to list and print its days in the
  // form ExpectedDays uses.
  std::ofstream(conf) << "[calendars]\n[[birthdays]]\npath = " << dir_.File("cal")
                      << "\n[locale]\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                         "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                         "[sqlite]\npath = "
                      << dir_.File("db/khal.db") << "\n";
  // HOME points into the temporary folder too, so that what khal looks up under the home directory
  // is not the user's own.
  const std::string khal = "HOME=" + dir_.path() + " khal -c " + conf;
  ASSERT_EQ(Shell(khal + " import --batch " + dir_.File("birthdays.ics") + " </dev/null"), 0);
  // The empty day format leaves out the headings between days, and LinesOf skips blank lines, so
  // only date and title remain.
  ASSERT_EQ(Shell(khal + " list --format '{start-date} {title}' --day-format '' 2027-01-01 2030-12-31 </dev/null > " +
                dir_.File("out")),
            0);
  EXPECT_EQ(LinesOf(dir_.File("out")), ExpectedDays(all_));
}

TEST_F(BirthdayCalendarReaders, RemindGivesEveryBirthdayOnItsDayWithTheAge) {
  std::vector<BirthdayOf> all = all_;
  // Percent signs and square brackets have a meaning of their own in a remind message, so this
  // name comes back unchanged only if RemindLines escapes them.
  all.push_back(Person("100% [ODD], NAME", 5, 5, 0, "x"));
  std::ofstream(dir_.File("birthdays.rem")) << RemindLines(all, 3);
  // 48 months from January 2027 cover the same four years as the expected set. Though the lines
  // ask for three days' warning, only the birthdays themselves are expected.
  ASSERT_EQ(Shell("remind -s48 " + dir_.File("birthdays.rem") + " 1 jan 2027 > " + dir_.File("raw") + " 2> " +
                dir_.File("err")),
            0);
  // remind reports a line it cannot parse on its error output, so one word there fails the test.
  EXPECT_TRUE(LinesOf(dir_.File("err")).empty());
  // "2027/02/28 * * * * Birthday: LEAP, LEO (turns 63)"
  ASSERT_EQ(Shell("mawk '{ d = $1; gsub(/\\//, \"-\", d); $1 = $2 = $3 = $4 = $5 = \"\"; sub(/^ +/, \"\"); "
                "print d, $0 }' " +
                dir_.File("raw") + " > " + dir_.File("out")),
            0);
  std::set<std::string> expected;
  for (const BirthdayOf& b : all)
    for (int y = 2027; y <= 2030; ++y) {
      const Ymd d = BirthdayIn(b, y);
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
      // Built here rather than by ExpectedDays, because remind's message carries the age as well:
      // 2028 - 1964 gives "(turns 64)" for LEAP, LEO, and a card without a year gets no such
      // ending.
      expected.insert(std::string(date) + " Birthday: " + b.name +
                      (b.year ? " (turns " + std::to_string(y - *b.year) + ")" : ""));
    }
  EXPECT_EQ(LinesOf(dir_.File("out")), expected);
}

}  // namespace
}  // namespace orvan::formats
