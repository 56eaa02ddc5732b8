/*
 * Runs the birthdays verb and the birthday formats of export against a small card file, and
 * compares output, messages and exit status. The fixture writes the same seven cards before each
 * test, and Run points the command at their folder. Because the listing starts from today's date,
 * the tests of it first fix SOURCE_DATE_EPOCH through NoonOf. The export tests cover a single
 * calendar file, remind's lines and a folder with one file per event, where repeated runs must
 * keep the UIDs and leave unchanged files alone.
 */
#include "formats/birthdays.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "verbs/testing/cards_run.h"

namespace orvan::verbs {
namespace {

using cards_test::Cards;
using cards_test::Result;
using formats::Ymd;
using test::CardFileBytes;
using test::MakeCard;
using test::ScopedEnv;
using test::TempDir;

// A year, no year, 29 February, the last and the first day of the year, a
// card without a name.
std::vector<CardRecord> BirthdayCards() {
  // The numbers are month, day and two-digit year: 62 is expected as 1962 and 1 as 2001, while 0
  // stands for a year not known. The last card has no date at all, so six of the seven have a
  // birthday.
  return {MakeCard({{kLastName, "SMITH"}, {kFirstName, "JOHN"}, {kMiddleInitial, "Q"}, {kCode, "FRIEN"}}, 3, 15, 62),
          MakeCard({{kLastName, "NOYEAR"}, {kFirstName, "ANNA"}, {kCode, "WORK"}}, 7, 4, 0),
          MakeCard({{kLastName, "LEAP"}, {kFirstName, "LEO"}, {kCode, "FRIEN"}}, 2, 29, 64),
          MakeCard({{kLastName, "LAST"}, {kFirstName, "DAY"}}, 12, 31, 99),
          MakeCard({{kLastName, "FIRST"}, {kFirstName, "DAY"}, {kCode, "WORK"}}, 1, 1, 1),
          MakeCard({{kHomePhone, "555-0100"}}, 10, 9, 80),
          MakeCard({{kLastName, "NODATE"}})};
}

// SOURCE_DATE_EPOCH of noon (UTC) of a day, the same local day in any zone
// within twelve hours of UTC.
std::string NoonOf(int year, int month, int day) {
  // tm counts years from 1900 and months from 0, so 20 February 2027 goes in as 127, 1 and 20.
  // timegm reads the fields as UTC, whatever the local zone is.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  return std::to_string(::timegm(&tm));
}

class BirthdaysVerb : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write(kCardFileName, CardFileBytes(BirthdayCards())); }
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", dir_.path()});
    return Cards(args);
  }
  TempDir dir_;
};

// Both ends of the range count: 30 December with 3 days reaches 2 January and finds two birthdays.
// The age is the year of that birthday less the year of birth, so LAST turns 2026 - 1999 = 27, and
// LEAP 2027 - 1964 = 63 even on the 28th.
TEST_F(BirthdaysVerb, TheDaysAheadAcrossTheYearsEndAndAround29February) {
  struct Case {
    Ymd today;
    const char* days;
    const char* tsv;
  } cases[] = {
      {{2026, 12, 30}, "3", "2026-12-31\tLAST, DAY\t27\t\n2027-01-01\tFIRST, DAY\t26\tWORK\n"},
      {{2026, 12, 31}, "0", "2026-12-31\tLAST, DAY\t27\t\n"},
      {{2027, 1, 1}, "0", "2027-01-01\tFIRST, DAY\t26\tWORK\n"},
      {{2027, 2, 27}, "3", "2027-02-28\tLEAP, LEO\t63\tFRIEN\n"},  // no 29th in 2027
      {{2028, 2, 28}, "0", ""},                                    // 2028 has the 29th
      {{2028, 2, 28}, "2", "2028-02-29\tLEAP, LEO\t64\tFRIEN\n"},
      {{2027, 7, 1}, "5", "2027-07-04\tNOYEAR, ANNA\t\tWORK\n"},  // no year: no age
      {{2027, 10, 9}, "0", "2027-10-09\t(no name)\t47\t\n"},
      {{2027, 2, 20}, "30", "2027-02-28\tLEAP, LEO\t63\tFRIEN\n2027-03-15\tSMITH, JOHN Q\t65\tFRIEN\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                 std::to_string(c.today.day) + " --days " + c.days);
    ScopedEnv epoch("SOURCE_DATE_EPOCH", NoonOf(c.today.year, c.today.month, c.today.day));
    Result r = Run({"birthdays", "--days", c.days, "--format", "tsv"});
    EXPECT_EQ(r.out, c.tsv);
    // An empty expected list means that no birthday falls in the range, which is status 1.
    EXPECT_EQ(r.status, *c.tsv ? 0 : 1) << r.err;
  }
}

TEST_F(BirthdaysVerb, ThirtyDaysAsTextUnlessToldAndOnlyTheCodesChosen) {
  // Thirty days from here end on 22 March, so only LEAP and SMITH are listed.
  ScopedEnv epoch("SOURCE_DATE_EPOCH", NoonOf(2027, 2, 20));
  Result text = Run({"birthdays"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "2027-02-28 Sun  LEAP, LEO  turns 63  FRIEN\n"
            "2027-03-15 Mon  SMITH, JOHN Q  turns 65  FRIEN\n");
  EXPECT_EQ(text.err, "");
  // 366 days reach 21 February 2028, so FIRST comes up on 1 January 2028 and turns 2028 - 2001 =
  // 27.
  Result work = Run({"birthdays", "--days", "366", "--only", "WORK", "--format", "tsv"});
  EXPECT_EQ(work.out, "2027-07-04\tNOYEAR, ANNA\t\tWORK\n2028-01-01\tFIRST, DAY\t27\tWORK\n");
  // Several codes, a to z in either case, as the other verbs take them.
  Result both = Run({"birthdays", "--days", "366", "--only", "work,frien", "--format", "tsv"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.out.find("\tLEAP, LEO\t63\tFRIEN\n"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find("\tNOYEAR, ANNA\t\tWORK\n"), std::string::npos) << both.out;
}

TEST_F(BirthdaysVerb, NoBirthdayInTheRangeIsOneLineOnStandardErrorAndStatusOne) {
  // The range is 1 to 8 April, between SMITH on 15 March and NOYEAR on 4 July.
  ScopedEnv epoch("SOURCE_DATE_EPOCH", NoonOf(2027, 4, 1));
  Result r = Run({"birthdays", "--days", "7"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "orvan-cards: " + dir_.File("DBASE-01.REC") + ": no birthday today or in the next 7 days\n");
}

// 367 is the first number past the limit. The export cases also cover options that are refused for
// the format they come with, such as --vdir with remind.
TEST_F(BirthdaysVerb, WrongValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"birthdays", "--days", "x"}, "--days takes a number of days from 0 to 366, not x"},
      {{"birthdays", "--days", "-1"}, "--days takes a number of days from 0 to 366, not -1"},
      {{"birthdays", "--days", "367"}, "--days takes a number of days from 0 to 366, not 367"},
      {{"birthdays", "--format", "csv"}, "--format takes text or tsv, not csv"},
      {{"birthdays", "--only", "TOOLONG"}, "--only TOOLONG: a look-up code has at most 5 characters"},
      {{"birthdays", "extra"}, "unexpected argument extra for birthdays"},
      {{"export", "--format", "xml"}, "--format takes vcard, csv, ics or remind, not xml"},
      {{"export", "--remind", "3"}, "--remind goes with --format ics or remind"},
      {{"export", "--format", "ics", "--remind", "soon"}, "--remind takes a number of days from 0 to 366, not soon"},
      {{"export", "--format", "remind", "--vdir", "x"}, "--vdir writes vCard or iCalendar files, not remind's lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("orvan-cards: ") + c.error + " (see orvan-cards --help)\n");
  }
}

// The values of every "NAME:" line of a file.
std::vector<std::string> ValuesOf(const std::string& bytes, const std::string& name) {
  std::vector<std::string> values;
  // The newline in front keeps UID from matching at the end of a longer property name, but it also
  // means that a property on the very first line is not found.
  for (size_t at = bytes.find("\n" + name + ":"); at != std::string::npos; at = bytes.find("\n" + name + ":", at + 1)) {
    // Skips the newline, the name and the colon: 1 + 3 + 1 = 5 characters for UID. The value ends
    // at the carriage return, so a folded one would come back cut.
    const size_t from = at + name.size() + 2;
    values.push_back(bytes.substr(from, bytes.find('\r', from) - from));
  }
  return values;
}

TEST_F(BirthdaysVerb, TheCalendarFileKeepsTheCardsOwnUidsAndTheSameBytes) {
  ScopedEnv epoch("SOURCE_DATE_EPOCH", NoonOf(2026, 12, 21));
  ASSERT_EQ(Run({"export", "--format", "ics", "-o", dir_.File("first.ics")}).status, 0);
  ASSERT_EQ(Run({"export", "-o", dir_.File("second.ics")}).status, 0) << "a name ending .ics is a calendar";
  ASSERT_EQ(Run({"export", "-o", dir_.File("cards.vcf")}).status, 0);
  const std::string first = dir_.Read("first.ics");
  EXPECT_EQ(first, dir_.Read("second.ics"));
  EXPECT_EQ(first.substr(0, 15), "BEGIN:VCALENDAR");
  const std::vector<std::string> events = ValuesOf(first, "UID");
  // An event's UID is built from its card's: what follows the last colon, with -birthday added, so
  // urn:x:1 gives 1-birthday. Without a colon, npos + 1 wraps to 0 and the whole UID is taken.
  std::set<std::string> cards_uids;
  for (const std::string& uid : ValuesOf(dir_.Read("cards.vcf"), "UID"))
    cards_uids.insert(uid.substr(uid.rfind(':') + 1) + "-birthday");
  ASSERT_EQ(events.size(), 6u) << "a card without a date of birth has no event";
  for (const std::string& uid : events) EXPECT_EQ(cards_uids.count(uid), 1u) << uid << " is no card's UID";
  // One value is expected, as NOYEAR is the only dated card without a year.
  EXPECT_EQ(ValuesOf(first, "X-APPLE-OMIT-YEAR"), std::vector<std::string>{"1604"});
  EXPECT_NE(first.find("SUMMARY:Birthday: (no name)\r\n"), std::string::npos);

  // Without a fixed clock the DTSTAMPs may change, the UIDs may not.
  ScopedEnv now("SOURCE_DATE_EPOCH", std::nullopt);
  ASSERT_EQ(Run({"export", "--format", "ics", "--remind", "3", "-o", dir_.File("third.ics")}).status, 0);
  const std::string third = dir_.Read("third.ics");
  EXPECT_EQ(ValuesOf(third, "UID"), events);
  EXPECT_EQ(ValuesOf(third, "TRIGGER"), std::vector<std::string>(6, "-P3D"));
}

TEST_F(BirthdaysVerb, RemindLinesToStandardOutput) {
  Result r = Run({"export", "--format", "remind", "--remind", "7"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The lines follow the card file's order, not the calendar. For LEAP, 1 Mar --1 is the day
  // before 1 March, so the 28th or the 29th as the year has it. remind works out the age itself,
  // and a card without a year gets no such clause.
  EXPECT_EQ(r.out,
            "REM 15 Mar +7 MSG Birthday: SMITH, JOHN Q (turns [year(trigdate())-1962])\n"
            "REM 4 Jul +7 MSG Birthday: NOYEAR, ANNA\n"
            "REM 1 Mar --1 +7 MSG Birthday: LEAP, LEO (turns [year(trigdate())-1964])\n"
            "REM 31 Dec +7 MSG Birthday: LAST, DAY (turns [year(trigdate())-1999])\n"
            "REM 1 Jan +7 MSG Birthday: FIRST, DAY (turns [year(trigdate())-2001])\n"
            "REM 9 Oct +7 MSG Birthday: (no name) (turns [year(trigdate())-1980])\n");
  EXPECT_EQ(r.err.find("UID"), std::string::npos) << "remind's lines need no UIDs: " << r.err;
}

TEST_F(BirthdaysVerb, ACalendarFolderIsChangedFileByFileAndOnlyInTheProgramsOwnFiles) {
  ScopedEnv epoch("SOURCE_DATE_EPOCH", NoonOf(2026, 12, 21));
  const std::string cal = dir_.File("calendars/birthdays");  // made with its parent
  Result made = Run({"export", "--format", "ics", "--vdir", cal});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("6 birthdays exported to " + cal + " (6 files written or removed)"), std::string::npos)
      << made.err;
  // Every file is named by its event's UID, and holds that one event.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(cal)) {
    const std::string name = entry.path().filename().string();
    names.insert(name);
    const std::vector<std::string> uids = ValuesOf(test::ReadFile(entry.path().string()), "UID");
    ASSERT_EQ(uids.size(), 1u) << name;
    EXPECT_EQ(name, uids[0] + ".ics");
  }
  EXPECT_EQ(names.size(), 6u);

  // Another program's file, and one of this program's for a card gone.
  const std::string other =
      "BEGIN:VCALENDAR\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\nUID:x-birthday\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  // The UID reads gone-birthday once its two lines are joined. No card has it, so this file has to
  // go, while other.ics, whose UID also ends in -birthday but whose PRODID is another program's,
  // has to stay.
  const std::string gone =
      "BEGIN:VCALENDAR\r\nPRODID:-//orvan//orvan-cards 0.9.0//EN\r\nBEGIN:VEVENT\r\n"
      "UID:gone-bir\r\n thday\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";  // folded
  test::WriteFile(cal + "/other.ics", other);
  test::WriteFile(cal + "/gone.ics", gone);
  test::WriteFile(cal + "/notes.txt", "not a calendar");
  const std::string before = test::ReadFile(cal + "/" + *names.begin());
  Result again = Run({"export", "--format", "ics", "--vdir", cal});
  ASSERT_EQ(again.status, 0) << again.err;
  // The one change is the removal of gone.ics; the six event files are already up to date and are
  // not counted.
  EXPECT_NE(again.err.find("(1 file written or removed)"), std::string::npos) << again.err;
  EXPECT_FALSE(std::filesystem::exists(cal + "/gone.ics"));
  EXPECT_EQ(test::ReadFile(cal + "/other.ics"), other);
  EXPECT_EQ(test::ReadFile(cal + "/notes.txt"), "not a calendar");
  EXPECT_EQ(test::ReadFile(cal + "/" + *names.begin()), before) << "the same cards give the same bytes";

  // A card whose birthday is taken off loses its event, the others stay.
  std::vector<CardRecord> cards = BirthdayCards();
  // Card 0 is SMITH; with month, day and year all 0 it has no birthday left.
  cards[0].SetDate(kBirthMonth, 0);
  cards[0].SetDate(kBirthDay, 0);
  cards[0].SetDate(kBirthYear, 0);
  dir_.Write(kCardFileName, CardFileBytes(cards));
  Result fewer = Run({"export", "--format", "ics", "--vdir", cal});
  ASSERT_EQ(fewer.status, 0) << fewer.err;
  size_t left = 0;
  // other.ics is not the program's own, so it stays out of the count: 6 events less SMITH's leave
  // 5.
  for (const auto& entry : std::filesystem::directory_iterator(cal))
    left += entry.path().extension() == ".ics" && entry.path().filename() != "other.ics";
  EXPECT_EQ(left, 5u);
  for (const auto& entry : std::filesystem::directory_iterator(cal))
    EXPECT_EQ(test::ReadFile(entry.path().string()).find("SMITH"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace orvan::verbs
