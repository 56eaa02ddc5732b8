/*
 * Imports CSV files through the whole command and checks the card fields they end in and the
 * report about what found no place. The first test reads fixture files holding the same three
 * people in different layouts and compares them with one table; the others write small files of
 * their own to try header names, separators, character sets and rows that name a firm. Each case
 * imports into a fresh temporary folder, so record numbers and counts start from nothing. The
 * layout named in the output is checked as well, because the right fields alone would not show
 * which layout was recognised.
 */
#include "formats/csv_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "tests/support/temp_dir.h"
#include "verbs/testing/cards_run.h"

namespace orvan::verbs {
namespace {

using namespace formats;

using cards_test::Cards;
using cards_test::Field;
using cards_test::Fixture;
using cards_test::Result;
using test::RecordsOf;
using test::TempDir;

// The three people of every layout's fixture, as the card keeps them.
struct Person {
  const char *home, *work, *last, *first, *middle;
  // A year of 0 means the birthday has no year; the others are kept as the card has them, 62 and
  // 5, without a century.
  int month, day, year;
  const char *home_street, *home_city, *home_state, *home_zip;
  const char *work_street, *work_city, *work_state, *work_zip;
  const char* info;
};
// The texts are in the card's own character set, one byte a letter: the \x82 that ends the first
// name here is \xc3\xa9 in the UTF-8 report further down. The last name is split because a hex
// escape runs on through any hex digits, and the e of "ez" would be taken into \xa4.
constexpr Person kPeople[] = {
    {"212-555-0147", "212-555-0199",
     "N\xa3\xa4"
     "ez",
     "Jos\x82", "L", 3, 15, 62, "742 Evergreen Terrace", "Springfield", "IL", "62704", "1 Infinite Loop", "Cupertino",
     "CA", "95014", "Likes caf\x82 au lait; cell +46 70 123 45 67"},
    {"+468123456", "0701234567", "\x8fngstr\x94m", "Zo\x89", "", 8, 24, 0, "Drottninggatan 5", "Stockholm", "", "11151",
     "", "", "", "", "fax +46 8 123 457"},
    {"555-0123", "800-555-0199", "O'Brien", "Patrick", "", 2, 28, 5, "99 Main St, Apt 4B", "Dublin", "OH", "43017", "",
     "", "", "", ""},
};

// Each layout's export of the three, as those programs write it: Outlook
// has no date of birth without a year, Thunderbird no middle name.
TEST(CsvLayouts, EachLayoutImportsItsThreePeopleIntoTheirFields) {
  // The source is the layout's name as the import prints it, with a remark when the separator or
  // the character set is out of the ordinary. The two flags say what a layout can carry; where one
  // is false, the test expects that part of the card to be empty.
  struct Case {
    const char* file;
    const char* source;
    bool middle_name;
    bool date_without_year;
  } cases[] = {
      {"google-older.csv", "Google Contacts CSV (older format)", true, true},
      {"google.csv", "Google Contacts CSV", true, true},
      {"outlook.csv", "Outlook CSV", true, false},  // UTF-8 with a byte order mark, every field quoted
      {"outlook-1252.csv", "Outlook CSV, not UTF-8: read as Windows-1252", true, false},
      {"outlook-semicolon.csv", "Outlook CSV, separated by ;", true, false},
      {"outlook-web.csv", "Outlook CSV", true, false},
      {"thunderbird.csv", "Thunderbird CSV", false, true},
      {"own.csv", "orvan-cards CSV", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    Result r = Cards({"--dir", dir.path(), "import", Fixture(c.file)});
    ASSERT_EQ(r.status, 0) << r.err;
    // The line is compared whole, so the layout, the three counts and the name of the card file
    // are all held to.
    EXPECT_EQ(r.out, Fixture(c.file) + ": 3 cards read (" + c.source + "), 3 added; DBASE-01.REC holds 3 cards\n");
    // Records are expected in the order of the file's rows, which lets record n be compared with
    // person n.
    std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
    ASSERT_EQ(cards.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
      SCOPED_TRACE(n + 1);
      const Person& p = kPeople[n];
      const CardRecord& card = cards[n];
      EXPECT_EQ(Field(card, kHomePhone), p.home);
      EXPECT_EQ(Field(card, kWorkPhone), p.work);
      EXPECT_EQ(Field(card, kLastName), p.last);
      EXPECT_EQ(Field(card, kFirstName), p.first);
      EXPECT_EQ(Field(card, kMiddleInitial), c.middle_name ? p.middle : "");
      // The second person, born 8/24 without a year, decides this: from a Google file the card
      // gets 8 and 24, from an Outlook file 0 and 0. The year needs no such choice, being 0 for
      // that person either way.
      const bool dated = p.year != 0 || c.date_without_year;
      EXPECT_EQ(card.Date(kBirthMonth), dated ? p.month : 0);
      EXPECT_EQ(card.Date(kBirthDay), dated ? p.day : 0);
      EXPECT_EQ(card.Date(kBirthYear), p.year);
      EXPECT_EQ(Field(card, kHomeAddress), p.home_street);
      EXPECT_EQ(Field(card, kHomeCity), p.home_city);
      EXPECT_EQ(Field(card, kHomeState), p.home_state);
      EXPECT_EQ(Field(card, kHomeZip), p.home_zip);
      EXPECT_EQ(Field(card, kWorkAddress), p.work_street);
      EXPECT_EQ(Field(card, kWorkCity), p.work_city);
      EXPECT_EQ(Field(card, kWorkState), p.work_state);
      EXPECT_EQ(Field(card, kWorkZip), p.work_zip);
      // INFORMATION holds more than the notes: a telephone number without a place of its own is
      // added to it, as "cell +46 70 123 45 67" for the first person.
      EXPECT_EQ(Field(card, kInformation), p.info);
    }
    // The program's own export must come in without a word, so the checks of the report below do
    // not apply to it.
    if (std::string(c.file) == "own.csv") {
      EXPECT_EQ(r.err, "") << "the program's own file holds only what the cards can";
      continue;
    }
    // What changed is told, card by card.
    // The name is one string, split where a hex escape ends.
    for (const char* point : {"card 1 (N\xc3\xba\xc3\xb1"  // NOLINT(bugprone-suspicious-missing-comma)
                              "ez, Jos\xc3\xa9): ",
                              " kept as \"95014\" (cut to 5 characters)",
                              " \"+46 70 123 45 67\" put into INFORMATION (home and work phones are taken)",
                              "\ncard 2 (\xc3\x85ngstr\xc3\xb6m, Zo\xc3\xab): ",
                              " \"+46 8 123 457\" put into INFORMATION (no phone place for a fax number)"})
      EXPECT_NE(r.err.find(point), std::string::npos) << point << "\nin:\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
  }
}

// A column belongs to a field only by its exact name in a layout; a header
// of no layout is refused with the columns it did not understand.
TEST(CsvLayouts, HeadersAreMatchedByExactNamesOnly) {
  // A file with at least one known column that holds a value is imported, and the unknown columns
  // are reported: with "lastname" not understood, the card is known by its first name, John. In
  // the last case First Name is known but empty in both rows, which leaves nothing to import, and
  // the run fails.
  struct Case {
    const char* name;
    std::string csv;
    int status;
    const char* says;  // in the report
  } cases[] = {
      {"Birthday is not BirthDay", "LastName,Birthday\r\nSmith,1962-03-15\r\n", 0,
       "card 1 (Smith): not kept: Birthday\n"},
      {"a name in another case is not the name", "lastname,FirstName\r\nSmith,John\r\n", 0,
       "card 1 (John): not kept: lastname\n"},
      {"no layout", "Email,Phone,Street\r\nx@example.com,555-0100,1 Main St\r\n", 1,
       "the header row is none of the CSV layouts read here (orvan-cards CSV, Google Contacts CSV, Google Contacts "
       "CSV (older format), Outlook CSV, Thunderbird CSV); columns not understood: Email, Phone, Street; nothing "
       "imported\n"},
      {"no row gives a field a value", "First Name,Email\r\n,a@example.com\r\n,b@example.com\r\n", 1,
       "no row gives a field of the card a value; columns not understood: Email; nothing imported\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, src;
    src.Write("in.csv", c.csv);
    Result r = Cards({"--dir", dir.path(), "import", src.File("in.csv")});
    EXPECT_EQ(r.status, c.status) << r.err;
    // The report must end with the expected text. The sizes are compared first because the
    // subtraction would wrap around for a shorter report, and compare throws when its start lies
    // past the end.
    EXPECT_TRUE(r.err.size() >= std::string(c.says).size() &&
                r.err.compare(r.err.size() - std::string(c.says).size(), std::string::npos, c.says) == 0)
        << r.err;
    // A refused file must not create a card file. Where the import went through, a BirthDay of 0
    // shows that the column Birthday, with 1962-03-15 in it, was not taken for BirthDay.
    if (c.status != 0)
      EXPECT_FALSE(dir.Exists(kCardFileName));
    else
      EXPECT_EQ(RecordsOf(dir.Read(kCardFileName))[0].Date(kBirthDay), 0);
  }
  // An empty row among others is left out, never written.
  TempDir dir, src;
  // Smith has a name and no note, the second row has two empty cells, and Jones has both: three
  // rows read, two cards added.
  src.Write("in.csv", "Last Name,Notes\r\nSmith,\r\n,\r\nJones,x\r\n");
  Result r = Cards({"--dir", dir.path(), "import", src.File("in.csv")});
  EXPECT_NE(r.out.find("3 cards read (Google Contacts CSV), 2 added, 1 left out for holding nothing a card keeps;"),
            std::string::npos)
      << r.out;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 2u);
  // Jones, from the third row, is the second record, so the row left out leaves no gap in the card
  // file.
  EXPECT_EQ(Field(cards[1], kLastName), "Jones");
}

// The value "a, b; c" holds both a comma and a semicolon, so a wrong guess at the separator would
// cut it and show in INFORMATION. A comma is the usual separator and is not mentioned in the
// source. In the last case the header has two commas inside quotes and two semicolons outside:
// counted alike they would tie, and leaving out the quoted ones settles it.
TEST(CsvLayouts, SeparatorsAndCodePagesAreFoundFromTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* source;
  } cases[] = {
      {"tabs", "LastName\tInformation\r\nSmith\ta, b; c\r\n", "orvan-cards CSV, separated by tabs"},
      {"semicolons, quoted", "\"LastName\";\"Information\"\r\n\"Smith\";\"a, b; c\"\r\n",
       "orvan-cards CSV, separated by ;"},
      {"a byte order mark before a quote", "\xEF\xBB\xBF\"LastName\",\"Information\"\r\n\"Smith\",\"a, b; c\"\r\n",
       "orvan-cards CSV"},
      {"commas inside quotes do not count", "\"A,B,C\";LastName;Information\r\n;Smith;\"a, b; c\"\r\n",
       "orvan-cards CSV, separated by ;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, src;
    src.Write("in.csv", c.bytes);
    Result r = Cards({"--dir", dir.path(), "import", src.File("in.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The closing bracket is part of the search; without it "orvan-cards CSV" would also be found
    // in a source that goes on with ", separated by ;".
    EXPECT_NE(r.out.find(std::string("1 card read (") + c.source + ")"), std::string::npos) << r.out;
    std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(Field(cards[0], kLastName), "Smith");
    EXPECT_EQ(Field(cards[0], kInformation), "a, b; c");
  }
  // Windows-1252 throughout, told once; the same letters in UTF-8 read alike.
  for (const std::string& last : {std::string("M\xfcller \x80"), std::string("M\xc3\xbcller \xe2\x82\xac")}) {
    TempDir dir, src;
    src.Write("in.csv", "LastName\r\n" + last + "\r\n");
    Result r = Cards({"--dir", dir.path(), "import", src.File("in.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The second byte tells the two rounds apart: it is \xfc in the Windows-1252 text and \xc3 in
    // the UTF-8 one. The character set must be mentioned in the first round and not in the second.
    EXPECT_EQ(r.out.find("Windows-1252") != std::string::npos, last[1] == '\xfc') << r.out;
    // Both inputs must end in the same bytes: the u with two dots as the card's own \x81, and the
    // euro sign spelled out as EUR.
    EXPECT_EQ(Field(RecordsOf(dir.Read(kCardFileName))[0], kLastName), "M\x81ller EUR");
  }
}

// A firm's row has no person's name: its organisation column names the
// card, in every layout that has one, as ORG names a vCard without N. A
// whole name that says the firm's name is taken whole; a person's row keeps
// the name it has and the firm has no place.
TEST(CsvLayouts, AFirmsRowIsNamedFromItsOrganisation) {
  // The first row of each file has a firm and no person, the second a person who works there. The
  // firm's column is also given by name, since the report uses that name when the firm finds no
  // place.
  struct Case {
    const char* layout;
    std::string header, firm_row, person_row;
    const char* firm_column;
  } cases[] = {
      {"Google Contacts CSV", "First Name,Last Name,Organization Name,Phone 1 - Label,Phone 1 - Value",
       ",,Acme Plumbing,Work,508-555-0191", "Ann,Lee,Acme Plumbing,Work,508-555-0192", "Organization Name"},
      {"Google Contacts CSV (older format)", "Name,Given Name,Family Name,Organization 1 - Name,Phone 1 - Type,Phone 1 - Value",
       "Acme Plumbing,,,Acme Plumbing,Work,508-555-0191", "Ann Lee,Ann,Lee,Acme Plumbing,Work,508-555-0192",
       "Organization 1 - Name"},
      {"Outlook CSV", "First Name,Last Name,Company,Business Phone", ",,Acme Plumbing,508-555-0191",
       "Ann,Lee,Acme Plumbing,508-555-0192", "Company"},
      {"Thunderbird CSV", "First Name,Last Name,Display Name,Organization,Work Phone",
       ",,,Acme Plumbing,508-555-0191", "Ann,Lee,Ann Lee,Acme Plumbing,508-555-0192", "Organization"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TempDir dir, src;
    src.Write("in.csv", c.header + "\r\n" + c.firm_row + "\r\n" + c.person_row + "\r\n");
    Result r = Cards({"--dir", dir.path(), "import", src.File("in.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("2 cards read (") + c.layout + "), 2 added"), std::string::npos) << r.out;
    std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
    ASSERT_EQ(cards.size(), 2u);
    // The older Google file also has "Acme Plumbing" in its Name column. Split like a person's
    // name it would give a first name Acme and a last name Plumbing, so the full last name and the
    // empty first name are both checked.
    EXPECT_EQ(Field(cards[0], kLastName), "Acme Plumbing");
    EXPECT_EQ(Field(cards[0], kFirstName), "");
    EXPECT_EQ(Field(cards[0], kWorkPhone), "508-555-0191");
    EXPECT_EQ(Field(cards[1], kLastName), "Lee");
    EXPECT_EQ(Field(cards[1], kFirstName), "Ann");
    // The report: the firm's card by its name, the firm kept; the person's
    // card without a place for the firm.
    const std::string firm_card = "card 1 (Acme Plumbing): ";
    const size_t at = r.err.find(firm_card);
    // The position is used by substr just below, which throws when it is npos, so the test has to
    // stop here if the line was not found.
    ASSERT_NE(at, std::string::npos) << r.err;
    // Only the first card's line is cut out, because the second card's line does say that the
    // firm's column was not kept and would spoil a search of the whole report. Should no newline
    // follow, the length becomes very large and substr takes the rest.
    const std::string firm_line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_EQ(firm_line.find(std::string("not kept: ") + c.firm_column), std::string::npos) << firm_line;
    EXPECT_NE(firm_line.find("taken"), std::string::npos) << firm_line;
    // The person already has a name, so here the firm must be reported as not kept.
    EXPECT_NE(r.err.find(std::string("card 2 (Lee, Ann): not kept: ") + c.firm_column), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvan::verbs
