#include "formats/birthdays.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cards/testing/card_fixtures.h"
#include "formats/card_export.h"
#include "formats/card_import.h"
#include "formats/csv_layouts.h"
#include "formats/vcard_reader.h"
#include "tests/support/temp_dir.h"

namespace orvan::formats {

// How a failing case shows a date.
void PrintTo(const Birthday& b, std::ostream* os) {
  *os << b.year << "-" << b.month << "-" << b.day << (b.has_year ? "" : " (no year)");
}

namespace {

TEST(Birthdays, TheDatesOfCsvFilesAndOfVcard) {
  struct Case {
    const char* text;
    std::optional<Birthday> date;
  } cases[] = {
      {"1962-03-15", Birthday{1962, 3, 15, true}},
      {"19620315", Birthday{1962, 3, 15, true}},
      {"1962-03-15T00:00:00Z", Birthday{1962, 3, 15, true}},
      {"--03-15", Birthday{0, 3, 15, false}},
      {"--0315", Birthday{0, 3, 15, false}},
      {"1962", Birthday{1962, 0, 0, true}},
      {"3/15/1962", Birthday{1962, 3, 15, true}},  // Outlook in the United States: month first
      {"15/3/1962", Birthday{1962, 3, 15, true}},  // a first number past 12 is the day
      {"3/4/62", Birthday{62, 3, 4, true}},
      {"15.03.1962", Birthday{1962, 3, 15, true}},
      {"1962/03/15", Birthday{1962, 3, 15, true}},
      {"13/13/1962", std::nullopt},
      {"soon", std::nullopt},
      {"1962-13-01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool none = true;
    EXPECT_EQ(ParseCsvDate(c.text, none), c.date);
    EXPECT_FALSE(none);
  }
  for (const char* nothing : {"", "0/0/00", "  "}) {
    bool none = false;
    EXPECT_EQ(ParseCsvDate(nothing, none), std::nullopt);
    EXPECT_TRUE(none) << nothing;
  }
  EXPECT_EQ(ParseVcardDate("3/15/1962"), std::nullopt) << "vCard dates are ISO 8601 alone";
}

// Year 0 is a date without a year; any other two-digit year is the one in
// the century that puts the birthday in the past.
TEST(Birthdays, BdayOfTheCardsDate) {
  const Ymd today{2026, 6, 15};
  struct Case {
    int month, day, year;
    const char* bday;
  } cases[] = {
      {7, 4, 0, "--0704"},     {3, 15, 62, "19620315"}, {3, 15, 5, "20050315"},   {1, 1, 12, "20120101"},
      {6, 15, 26, "20260615"}, {6, 16, 26, "19260616"}, {12, 31, 99, "19991231"}, {2, 29, 0, "--0229"},
      {2, 29, 4, "20040229"},  {2, 29, 1, ""},          {4, 31, 80, ""},          {0, 5, 0, ""},
      {13, 1, 50, ""},         {1, 1, -3, ""},          {1, 1, 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year));
    EXPECT_EQ(BdayValue(c.month, c.day, c.year, today), c.bday);
  }
}

// What BDAY cannot hold goes out as X-ORVAN-DOB with the stored numbers,
// and every date comes back as it was stored.
TEST(Birthdays, EveryStoredDateComesBackThroughAVcard) {
  const Ymd today{2026, 6, 15};
  struct Case {
    int16_t month, day, year;
    const char* line;
  } cases[] = {
      {7, 4, 0, "BDAY:--0704\r\n"},
      {3, 15, 5, "BDAY:20050315\r\n"},
      {3, 15, 12, "BDAY:20120315\r\n"},
      {2, 29, 1, "X-ORVAN-DOB:2;29;1\r\n"},
      {3, 15, 1962, "X-ORVAN-DOB:3;15;1962\r\n"},
      {0, 4, 0, "X-ORVAN-DOB:0;4;0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CardRecord card = test::MakeCard({{kLastName, "Date"}}, c.month, c.day, c.year);
    std::vector<std::string> notes;
    const std::string vcard = CardToVcard(card, notes, today);
    EXPECT_NE(vcard.find(c.line), std::string::npos) << vcard;
    std::istringstream in(vcard);
    VcardReader reader(in);
    VcardEntry e;
    ASSERT_TRUE(reader.Next(e));
    ImportedCard back = VcardToCard(e);
    EXPECT_FALSE(back.HasPoints()) << (back.notes.empty() ? "" : back.notes[0]);
    EXPECT_EQ(back.card.Date(kBirthMonth), c.month);
    EXPECT_EQ(back.card.Date(kBirthDay), c.day);
    EXPECT_EQ(back.card.Date(kBirthYear), c.year);
  }
}

// A four-digit year keeps its last two digits, with a word when it is not
// of 19xx or 20xx, or when the two digits read as no year.
TEST(Birthdays, FourDigitYearsKeepTwoDigits) {
  struct Case {
    const char* date;
    int16_t year;
    const char* note;
  } cases[] = {
      {"1962-03-15", 62, ""},
      {"2005-03-15", 5, ""},
      {"1899-03-15", 99, "Birthday year 1899 kept as its last two digits, 99"},
      {"2133-03-15", 33, "Birthday year 2133 kept as its last two digits, 33"},
      {"2000-03-15", 0, "Birthday year 2000 kept as 00, which the card cannot tell from no year"},
      {"--03-15", 0, ""},
  };
  CsvLayout layout({"Last Name", "Birthday", "Notes", "Labels"});  // Google's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    ImportedCard card = layout.RowToCard({"Date", c.date, "", ""});
    EXPECT_EQ(card.card.Date(kBirthYear), c.year);
    EXPECT_EQ(card.card.Date(kBirthMonth), 3);
    EXPECT_EQ(card.card.Date(kBirthDay), 15);
    EXPECT_EQ(card.notes.empty() ? "" : card.notes[0], c.note);
  }
}

}  // namespace
}  // namespace orvan::formats
