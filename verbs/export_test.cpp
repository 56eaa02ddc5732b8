/*
 * Exports card files through the whole command and checks the vCard, CSV and calendar text that
 * comes out, and in several tests imports the result again to see that the cards survive the trip.
 * The card files are built in memory with MakeCard and CardFileBytes and written to a temporary
 * folder; what comes back is read with RecordsOf and compared as bytes or field by field. Further
 * tests cover damaged and overlong card files, cells that a spreadsheet would run, the date and
 * version an export depends on, and the way an output file is replaced. Tests that change the
 * umask or the environment touch state of the whole process and limit that change to the run that
 * needs it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "files/files.h"
#include "formats/card_export.h"
#include "formats/csv_columns.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "transfers/import.h"
#include "verbs/testing/cards_run.h"
#include "verbs/testing/round_trip_cards.h"

namespace orvan::verbs {
namespace {

using namespace formats;
using namespace transfers;

using cards_test::Cards;
using cards_test::Field;
using cards_test::Fixture;
using cards_test::Result;
using test::CardFileBytes;
using test::Contents;
using test::MakeCard;
using test::RecordsOf;
using test::RoundTripCards;
using test::TempDir;

TEST(ExchangeRoundTrip, ExportThenImportGivesBackEveryFieldsBytes) {
  for (const char* format : {"vcard", "csv"}) {
    SCOPED_TRACE(format);
    TempDir from, to;
    // The last of these ten cards holds nothing. The import leaves it out, hence 9 added and 1
    // left out below, and the comparison stops one card short of the end.
    const std::vector<CardRecord> cards = RoundTripCards();
    from.Write(kCardFileName, CardFileBytes(cards));
    const std::string file = from.File(std::string("cards.") + format);
    Result e = Cards({"--dir", from.path(), "export", "--format", format, "-o", file});
    ASSERT_EQ(e.status, 0) << e.err;
    // With --keep-duplicates the count of nine does not depend on whether some of the cards are
    // alike.
    Result i = Cards({"--dir", to.path(), "import", "--format", format, "--keep-duplicates", file});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(i.err, "") << "nothing may be reported for the program's own cards";
    EXPECT_NE(i.out.find(", 9 added, 1 left out for holding nothing a card keeps;"), std::string::npos) << i.out;
    std::vector<CardRecord> back = RecordsOf(to.Read(kCardFileName));
    EXPECT_EQ(Contents(back), Contents({cards.begin(), cards.end() - 1}));
    // Record numbers start at 1 and must follow the place in the file.
    for (size_t n = 0; n < back.size(); ++n) EXPECT_EQ(back[n].RecNo(), static_cast<int>(n + 1));
    // The counter file has to agree with the records just written: nine, with a blank on either
    // side and a line end.
    EXPECT_EQ(to.Read(kCounterFileName), " 9 \r\n");
  }
}

TEST(ExchangeRoundTrip, ZeroByteFieldsComeBackAsBlanksAndTheExportSaysSo) {
  TempDir from, to;
  CardRecord seedlike;  // every byte zero
  CardRecord partly = MakeCard({{kLastName, "Zero"}});
  // Clears the 53 bytes of INFORMATION and leaves the rest of the card as MakeCard filled it, so
  // that one field alone is damaged.
  std::memset(partly.bytes.data() + LayoutOf(kInformation).offset, 0, 53);
  // The card of zero bytes stands between two with names, so the import has to close the gap it
  // leaves.
  from.Write(kCardFileName, CardFileBytes({partly, seedlike, MakeCard({{kLastName, "Last"}})}));
  Result e = Cards({"--dir", from.path(), "export", "-o", from.File("c.vcf")});
  // Zero bytes are worth a notice for each card but are no failure: the export still ends in
  // status 0.
  ASSERT_EQ(e.status, 0);
  EXPECT_NE(e.err.find("card 1 (Zero): Information: holds zero bytes; they are written as blanks"), std::string::npos)
      << e.err;
  EXPECT_NE(e.err.find("card 2 (no name): LastName: holds zero bytes"), std::string::npos) << e.err;
  ASSERT_EQ(Cards({"--dir", to.path(), "import", "--keep-duplicates", from.File("c.vcf")}).status, 0);
  std::vector<CardRecord> back = RecordsOf(to.Read(kCardFileName));
  ASSERT_EQ(back.size(), 2u) << "the card of zero bytes reads back as a card holding nothing, never written";
  // Text is compared here to see the field at its full width: the 53 zero bytes must have become
  // 53 blanks.
  EXPECT_EQ(back[0].Text(kInformation), std::string(53, ' '));
  EXPECT_EQ(Field(back[1], kLastName), "Last");
}

TEST(ExchangeExport, VcardLinesAreFoldedCrlfAndFieldsMapAsDocumented) {
  TempDir dir;
  // INFORMATION is filled with 53 letters that take two octets each in UTF-8. That makes 106
  // octets, more than one line may hold, so this card cannot be written without folding.
  CardRecord c = MakeCard({{kHomePhone, "555-123-4567"},
                           {kWorkPhone, "555-987-6543"},
                           {kLastName, "Smith"},
                           {kFirstName, "John"},
                           {kMiddleInitial, "Q"},
                           {kHomeAddress, "12 Elm St"},
                           {kHomeCity, "Springfield"},
                           {kHomeState, "IL"},
                           {kHomeZip, "62701"},
                           {kCode, "FRND"},
                           {kInformation, std::string(53, '\x82')}},
                          7, 4, 76);
  // A year of -3 cannot be written as a BDAY date, so the second card's birthday is expected in
  // X-ORVAN-DOB as plain month, day and year. The first card's 7, 4, 76 becomes 19760704.
  dir.Write(kCardFileName, CardFileBytes({c, MakeCard({{kLastName, "Neg"}}, 1, 2, -3)}));
  Result e = Cards({"--dir", dir.path(), "export"});
  ASSERT_EQ(e.status, 0);
  const std::string& v = e.out;
  for (const char* line : {"BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//orvan//orvan-cards ", "\r\nFN:John Q Smith\r\n",
                           "N:Smith;John;Q;;\r\n", "TEL;TYPE=home:555-123-4567\r\n", "TEL;TYPE=work:555-987-6543\r\n",
                           "ADR;TYPE=home:;;12 Elm St;Springfield;IL;62701;\r\n", "BDAY:19760704\r\n",
                           "CATEGORIES:FRND\r\n", "X-ORVAN-DOB:1;2;-3\r\n"})
    EXPECT_NE(v.find(line), std::string::npos) << line;
  EXPECT_EQ(v.find("ADR;TYPE=work"), std::string::npos) << "empty fields write nothing";
  // 53 two-octet letters: folded, no line over 75 octets, no letter split.
  size_t start = 0;
  // Walks the text line by line. A last line without its CRLF stops the test at the ASSERT, which
  // also keeps npos out of the sums below.
  while (start < v.size()) {
    size_t end = v.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // The length leaves out the CRLF but counts the blank that opens a folded line.
    EXPECT_LE(end - start, 75u);
    // A line that opens with a blank continues the one before. The byte after the blank must not
    // be of the form 10xxxxxx, the inside of a UTF-8 letter: if C3 A9 were split, A9 would stand
    // here, and A9 & C0 is 80.
    if (end > start && v[start] == ' ') {
      EXPECT_NE(static_cast<unsigned char>(v[start + 1]) & 0xC0, 0x80);
    }
    start = end + 2;
  }
  // The first line feed stands right behind the first carriage return, so no bare line feed comes
  // before it.
  EXPECT_EQ(v.find('\n', 0) - 1, v.find('\r'));
}

TEST(ExchangeExport, ACardFileTooLongForTheProgramIsExportedAndListedWhole) {
  TempDir dir;
  std::vector<CardRecord> cards;
  // Each name carries its number, so the last card can be looked for by name in the output.
  for (int n = 1; n <= 127; ++n) cards.push_back(MakeCard({{kLastName, "Card" + std::to_string(n)}}));
  const std::string bytes = CardFileBytes(cards) + std::string(100, 'x');  // and a partial record
  dir.Write(kCardFileName, bytes);
  Result e = Cards({"--dir", dir.path(), "export"});
  ASSERT_EQ(e.status, 0) << e.err;
  size_t count = 0;
  // Counts the cards by their opening line. Stepping p on by one after a match keeps find from
  // giving the same place again.
  for (size_t p = 0; (p = e.out.find("BEGIN:VCARD", p)) != std::string::npos; ++p) ++count;
  EXPECT_EQ(count, 127u);
  EXPECT_NE(e.out.find("N:Card127;"), std::string::npos);
  // The incomplete record is reported with its size, and the whole records before it are still
  // exported with status 0.
  EXPECT_NE(e.err.find("a partial record of 100 bytes"), std::string::npos);
  Result l = Cards({"--dir", dir.path(), "list"});
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(std::count(l.out.begin(), l.out.end(), '\n'), 127);
  // The number is set to the right in four places with two blanks after it, so 127 has one blank
  // in front where 1 has three.
  EXPECT_NE(l.out.find(" 127  Card127"), std::string::npos);
  Result c = Cards({"--dir", dir.path(), "export", "--format", "csv"});
  // The 127 cards and the header make 128 lines.
  EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 128);
  EXPECT_EQ(dir.Read(kCardFileName), bytes) << "export never changes the card file";
}

TEST(ExchangeExport, CsvHasAHeaderOfEveryFieldAndQuotesWhatNeedsIt) {
  TempDir dir;
  // Three values, three rules: a comma puts the cell in quotes, a quote is doubled as well, so
  // that "Jack" goes out as """Jack""", and an accented letter is only turned into UTF-8.
  dir.Write(kCardFileName,
            CardFileBytes({MakeCard({{kLastName, "Smith, Jr."}, {kFirstName, "\"Jack\""}, {kInformation, "Caf\x82"}}, 7,
                                    4, 76)}));
  Result e = Cards({"--dir", dir.path(), "export", "--format", "csv"});
  EXPECT_EQ(e.out,
            "HomePhone,WorkPhone,LastName,FirstName,MiddleInitial,BirthMonth,BirthDay,BirthYear,"
            "HomeAddress,HomeCity,HomeState,HomeZip,WorkAddress,WorkCity,WorkState,WorkZip,Code,"
            "Information\r\n"
            ",,\"Smith, Jr.\",\"\"\"Jack\"\"\",,7,4,76,,,,,,,,,,Caf\xc3\xa9\r\n");
}

// A cell a spreadsheet would run goes out behind a '; the import takes it
// off, so that the cards come back as they were, a ' of their own included.
TEST(ExchangeExport, CsvCellsASpreadsheetWouldRunAreGuardedAndComeBackAsTheyWere) {
  // A cell gets one more apostrophe when its first character after any leading apostrophes is =,
  // +, - or @. That is why '=x becomes ''=x: the import takes one off, and without the extra one
  // the card would come back as =x. An apostrophe before anything else, as in 'abc, is left alone,
  // and so is a sign further inside, as in 555-0100. Quoting comes after the guard, so the
  // apostrophe stands inside the quotes.
  struct Case {
    const char* value;
    const char* cell;
  } cases[] = {
      {"=1+2", "'=1+2"},
      {"@SUM(1+1)", "'@SUM(1+1)"},
      {"=HYPERLINK(\"http://x.example/\")", "\"'=HYPERLINK(\"\"http://x.example/\"\")\""},
      {"-", "'-"},
      {"+1 555 0100", "'+1 555 0100"},
      {"-2+3+cmd", "'-2+3+cmd"},
      {"'=x", "''=x"},
      {"''+1", "'''+1"},
      {"'abc", "'abc"},
      {"''", "''"},
      {"'s-Hertogenbosch", "'s-Hertogenbosch"},
      {"555-0100", "555-0100"},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TempDir from, to;
    // The telephone gets at most twelve characters of the value. The beginning decides about the
    // guard, so the cut value tries it in a second column; for =HYPERLINK the cut falls just after
    // the opening quote.
    const std::string phone = std::string(c.value).substr(0, 12);
    // The month of -5 begins with a minus sign but is a number field and must go out without a
    // guard.
    const CardRecord card = MakeCard({{kHomePhone, phone}, {kLastName, "Guard"}, {kInformation, c.value}}, -5, 1, 2);
    from.Write(kCardFileName, CardFileBytes({card}));
    Result e = Cards({"--dir", from.path(), "export", "--format", "csv", "-o", from.File("c.csv")});
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string row = from.Read("c.csv").substr(CsvHeader().size());
    // INFORMATION is the last column, so its cell is what follows the last comma. This holds as
    // long as no value in the table has a comma in it.
    EXPECT_EQ(row.substr(row.rfind(',') + 1), std::string(c.cell) + "\r\n");
    EXPECT_NE(row.find(",Guard,,,-5,1,2,"), std::string::npos) << "numbers go out as they are: " << row;
    Result i = Cards({"--dir", to.path(), "import", from.File("c.csv")});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(i.err, "");
    EXPECT_EQ(Contents(RecordsOf(to.Read(kCardFileName))), Contents({card}));
  }
  // Another program's guards come off too, from numbers as well.
  TempDir dir, src;
  // A guard comes off where the rest begins with one of the four signs, and also from the number
  // '-5. The apostrophe of 'plain belongs to the text and stays.
  src.Write("sheet.csv", "HomePhone,LastName,BirthMonth,Information\r\n'+1 555 0100,'=Firm,'-5,'plain\r\n");
  ASSERT_EQ(Cards({"--dir", dir.path(), "import", src.File("sheet.csv")}).status, 0);
  std::vector<CardRecord> back = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Field(back[0], kHomePhone), "+1 555 0100");
  EXPECT_EQ(Field(back[0], kLastName), "=Firm");
  EXPECT_EQ(back[0].Date(kBirthMonth), -5);
  EXPECT_EQ(Field(back[0], kInformation), "'plain");
  // Other programs write no guard: their cells come in as they are.
  TempDir other;
  src.Write("tb.csv", "First Name,Last Name,Primary Email,Notes\r\nAnn,'=Firm,a@example.com,x\r\n");
  Result tb = Cards({"--dir", other.path(), "import", src.File("tb.csv")});
  ASSERT_EQ(tb.status, 0) << tb.err;
  // The file must really be taken for Thunderbird's, or the kept apostrophe below would prove
  // nothing about other programs' files.
  EXPECT_NE(tb.out.find("(Thunderbird CSV)"), std::string::npos) << tb.out;
  ASSERT_EQ(RecordsOf(other.Read(kCardFileName)).size(), 1u);
  EXPECT_EQ(Field(RecordsOf(other.Read(kCardFileName))[0], kLastName), "'=Firm");
}

// An export is dated by SOURCE_DATE_EPOCH as the PDFs are: a birthday of a
// two-digit year takes the century that puts it before that day.
TEST(ExchangeExport, TheCenturyOfABirthdayIsBySourceDateEpoch) {
  TempDir dir;
  // The year 10 may mean 1910 or 2010, and the two dates below lie on either side of 2010.
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Smith"}}, 7, 4, 10)}));
  struct Case {
    std::optional<std::string> epoch;
    const char* bday;
  } cases[] = {
      {"0", "BDAY:19100704\r\n"},           // 1970-01-01: 2010 is still to come
      {"1735689600", "BDAY:20100704\r\n"},  // 2025-01-01
  };
  for (const Case& c : cases) {
    // The variable is held by an object inside the loop, so each run sees the date of its own
    // case.
    test::ScopedEnv epoch("SOURCE_DATE_EPOCH", c.epoch);
    Result e = Cards({"--dir", dir.path(), "export"});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.out.find(c.bday), std::string::npos) << e.out;
  }
}

// The PRODID of a vCard and of a calendar names the version --version tells.
TEST(ExchangeExport, TheProdIdNamesTheProgramsVersion) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Smith"}}, 7, 4, 62)}));
  const Result version = Cards({"--version"});
  ASSERT_EQ(version.out.rfind("orvan-cards ", 0), 0u) << version.out;
  // The text before the number, "orvan-cards " with its blank, is 12 characters long, and the
  // number runs from there to the end of the line. The ASSERT above makes sure that the text is
  // there.
  const std::string number = version.out.substr(12, version.out.find('\n') - 12);
  // If the version were "unknown", the loop below could still find the same word in PRODID and
  // pass without showing a version.
  EXPECT_NE(number, "unknown");
  for (const char* format : {"vcard", "ics"}) {
    Result e = Cards({"--dir", dir.path(), "export", "--format", format});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.out.find("PRODID:-//orvan//orvan-cards " + number + "//EN\r\n"), std::string::npos) << format;
  }
}

// export -o replaces its file in one step, as the PDFs do: a reader of the
// old file keeps reading it whole, and the card file is never the output.
TEST(ExchangeExport, TheOutputFileIsReplacedInOneStep) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Smith"}})}));
  // The old text is far longer than a file stream usually reads ahead, so most of it has to come
  // from the file after the export has run.
  const std::string old_text(100000, 'o');
  dir.Write("out.vcf", old_text);
  // Opened before the export and read after it. When a new file takes over the name, this stream
  // goes on with the old one; if the old file were emptied and written again, the text read below
  // would differ.
  std::ifstream reader(dir.File("out.vcf"), std::ios::binary);
  ASSERT_TRUE(reader);
  ASSERT_EQ(Cards({"--dir", dir.path(), "export", "-o", dir.File("out.vcf")}).status, 0);
  EXPECT_EQ(dir.Read("out.vcf").rfind("BEGIN:VCARD\r\n", 0), 0u);
  std::string was((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(was, old_text);
  // No working copy may be left under this name.
  EXPECT_FALSE(dir.Exists("out.vcf~"));

  // A new file is as private as the umask says.
  const mode_t mask = ::umask(077);
  // The umask is the whole process's, so it is put back straight after the run, before an ASSERT
  // can leave the test. The mode expected below is 0666 without the bits of 077, which is 0600.
  const int status = Cards({"--dir", dir.path(), "export", "-o", dir.File("new.vcf")}).status;
  ::umask(mask);
  ASSERT_EQ(status, 0);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("new.vcf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string cards = dir.Read(kCardFileName);
  // Here the output is the file the cards are read from. The export must refuse with status 1 and
  // leave its bytes as they were.
  Result over = Cards({"--dir", dir.path(), "export", "-o", dir.File(kCardFileName)});
  EXPECT_EQ(over.status, 1);
  EXPECT_NE(over.err.find("is the card file itself"), std::string::npos) << over.err;
  EXPECT_EQ(dir.Read(kCardFileName), cards);
}

}  // namespace
}  // namespace orvan::verbs
