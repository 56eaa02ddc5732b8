/*
 * Runs the import command end to end: input is written to a temporary folder or taken from a
 * fixture, Cards runs the command line, and the test checks the exit status, the summary on
 * standard output, the notes on standard error and what the folder then holds. Card files are
 * decoded with RecordsOf and Field, so stored text is compared as code page 437 bytes, while
 * reports are compared as UTF-8. Several tests import repeatedly into one folder, and their later
 * expectations count on the records the earlier steps left, so those steps keep their order.
 * Failing system calls are simulated through SetFaultHook, which has to be cleared again.
 */
#include "transfers/import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "files/files.h"
#include "formats/card_export.h"
#include "formats/csv_columns.h"
#include "tests/support/temp_dir.h"
#include "text/testing/utf16_bytes.h"
#include "verbs/testing/cards_run.h"
#include "verbs/testing/full_disk.h"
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
using test::FullDisk;
using test::FullWidth;
using test::MakeCard;
using test::RecordsOf;
using test::RoundTripCards;
using test::TempDir;

// The same letter is checked in two encodings: the u with umlaut is the single byte \x81 in the
// record, but \xc3\xbc in the report. A comparison written in the wrong one of the two fails even
// when the import is right.
TEST(ExchangeImport, Vcard21QuotedPrintableInUtf8AndLatin1) {
  TempDir dir;
  Result r = Cards({"--dir", dir.path(), "import", Fixture("qp21.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  // An ASSERT, because the lines below index the vector; with a card missing they would read past
  // its end instead of reporting a failure.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(Field(cards[0], kLastName), "M\x81ller");
  EXPECT_EQ(Field(cards[0], kFirstName), "J\x94rg");
  EXPECT_EQ(Field(cards[0], kMiddleInitial), "K");
  EXPECT_EQ(Field(cards[0], kHomePhone), "555-201-3344");
  EXPECT_EQ(Field(cards[0], kWorkPhone), "555-908-1122");
  // The literal is split because a hex escape takes in every hex digit that follows: "\xe1e" would
  // be one escape too large for a char. The other split literals here with an a, c, d or e after
  // an escape are split for the same reason.
  EXPECT_EQ(Field(cards[0], kHomeAddress),
            "Stra\xe1"
            "e 12");
  EXPECT_EQ(Field(cards[0], kHomeCity), "K\x94ln");
  EXPECT_EQ(Field(cards[0], kInformation),
            "Caf\x82 au lait, \x85 la cr\x8a"
            "me; sp\x84ter anrufen bitte");
  EXPECT_EQ(cards[0].Date(kBirthMonth), 3);
  EXPECT_EQ(cards[0].Date(kBirthDay), 14);
  // The stored year leaves out the century: 65 here, just as a BDAY of 1960 gives 60 in a later
  // test.
  EXPECT_EQ(cards[0].Date(kBirthYear), 65);
  EXPECT_EQ(Field(cards[1], kLastName),
            "Pe\xa4"
            "a");
  EXPECT_EQ(Field(cards[1], kFirstName), "Jos\x82");
  EXPECT_EQ(Field(cards[1], kWorkCity), "Le\xa2n");
  // The NOTE has line breaks where the record has blanks. Such a change counts as a loss, so the
  // report below quotes the text as it was kept.
  EXPECT_EQ(Field(cards[1], kInformation), "Ni\xa4os: 2 Perro: 1");
  // This number is typed home in the input. The home place was already taken, so it moved to the
  // free work place, and the report has to say so; a number in the place it asked for gets no
  // note.
  EXPECT_EQ(Field(cards[1], kWorkPhone), "555-444-9999");
  // One line a card, its points together; the summary first, on its own.
  EXPECT_EQ(r.err,
            "card 1 (M\xc3\xbcller, J\xc3\xb6rg): TEL;TYPE=cell,voice \"555-777-0001\" not kept (home and work phones "
            "are taken; no room in INFORMATION); not kept: N prefix, ADR country, EMAIL\n"
            "card 2 (Pe\xc3\xb1"
            "a, Jos\xc3\xa9): NOTE kept as \"Ni\xc3\xb1os: 2 Perro: 1\" (line breaks as blanks); TEL;TYPE=home "
            "\"555-444-9999\" kept as the work phone (the home phone is taken); not kept: ADR country\n");
  // The summary starts with the input path as it was given. No format is named for vCard, while
  // the CSV tests expect one in brackets after the number of cards read.
  const std::string qp = Fixture("qp21.vcf") + ": ";
  EXPECT_EQ(r.out, qp + "2 cards read, 2 added; DBASE-01.REC holds 2 cards\n");
  // The counter file holds the number of records between blanks, ended by CR LF. It has to agree
  // with the card file, which now has 2 records.
  EXPECT_EQ(dir.Read(kCounterFileName), " 2 \r\n");
}

// This fixture overflows the fields: the last name is cut to 16 characters ("O'Donnell-Fitzge" is
// exactly that long), the street to 53 and the postal code to 5. The first card also has more
// phone numbers than the two phone places and INFORMATION can take, so the rest must show up as
// losses.
TEST(ExchangeImport, Vcard30FoldedLinesAndSeveralPhones) {
  TempDir dir;
  Result r = Cards({"--dir", dir.path(), "import", Fixture("folded30.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(Field(cards[0], kLastName), "O'Donnell-Fitzge");
  EXPECT_EQ(Field(cards[0], kHomePhone), "555-310-2200");  // TYPE=HOME,VOICE, its digits
  EXPECT_EQ(Field(cards[0], kWorkPhone), "555-310-9000");
  EXPECT_EQ(Field(cards[0], kHomeAddress), "1200 Long Lake Boulevard North-East, Building Seven,");
  EXPECT_EQ(Field(cards[0], kHomeZip), "55401");
  EXPECT_EQ(Field(cards[0], kCode), "CLUB");
  EXPECT_EQ(Field(cards[0], kInformation), "Met at the conference, 1998. Likes folk music");
  EXPECT_EQ(Field(cards[1], kMiddleInitial), "Q");
  // The notes are looked up one at a time, so their order on the line is not checked here. The
  // separator or line end in each string matters: it proves that the note stops there and has no
  // further reason attached.
  for (const char* note :
       {"card 1 (O'Donnell-Fitzge, Anne-Marie): N family name kept as \"O'Donnell-Fitzge\" (cut to 16 characters); ",
        // One note, split for its length.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "item1.ADR;TYPE=home street kept as \"1200 Long Lake Boulevard North-East, Building Seven,\" (cut to 53 "
        "characters); item1.ADR;TYPE=home postal code kept as \"55401\" (cut to 5 characters); ",
        "TEL;TYPE=cell \"+1 555 310 4455\" not kept (home and work phones are taken; no room in INFORMATION); ",
        "TEL;TYPE=fax \"555-310-9001\" not kept (no phone place for a fax number; no room in INFORMATION); ",
        "not kept: ADR country, X-ABLABEL, EMAIL, PHOTO\n"})
    EXPECT_NE(r.err.find(note), std::string::npos) << note << "\nin:\n" << r.err;
  EXPECT_EQ(r.err.find("card 2"), std::string::npos) << "a card that fits is not reported";
}

// A card has two phone places and two address places, home and work. The fixture gives a third
// address, which has nowhere to go and must be reported with its value.
TEST(ExchangeImport, Vcard40WithSeveralAddressesAndABirthdayWithoutYear) {
  TempDir dir;
  Result r = Cards({"--dir", dir.path(), "import", Fixture("multi40.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 1u);
  const CardRecord& c = cards[0];
  EXPECT_EQ(Field(c, kLastName), "\x8fngstr\x94m");
  EXPECT_EQ(Field(c, kFirstName), "Zo\x89");
  EXPECT_EQ(Field(c, kHomePhone), "555-660-1000");
  EXPECT_EQ(Field(c, kWorkPhone), "555-660-2000");
  EXPECT_EQ(Field(c, kHomeAddress), "8 Rue de l'\x90glise");
  EXPECT_EQ(Field(c, kHomeCity),
            "Montr\x82"
            "al");
  EXPECT_EQ(Field(c, kWorkAddress), "1 Place Ville-Marie");
  // Characters outside code page 437 are replaced in two ways: a letter with a plain base letter
  // keeps that letter (U+0141 becomes L, U+017A becomes z), and a symbol without one becomes "?".
  // The o with acute has a form of its own, \xa2, and so is not listed as replaced in the report.
  EXPECT_EQ(Field(c, kInformation),
            "L\xa2"
            "dz office ? weekdays");
  EXPECT_EQ(c.Date(kBirthMonth), 4);
  EXPECT_EQ(c.Date(kBirthDay), 15);
  EXPECT_EQ(c.Date(kBirthYear), 0);
  // The whole report is compared, so an extra note anywhere fails the test. The "(3)" is a count:
  // a loss that recurs within one card is named once with its number instead of three times.
  EXPECT_EQ(
      r.err,
      "card 1 (\xc3\x85ngstr\xc3\xb6m, Zo\xc3\xab): TEL;TYPE=work URI parameters \"ext=42\" not kept; NOTE kept as "
      "\"L\xc3\xb3"
      "dz office ? weekdays\" (no code page 437 form: \xc5\x81 as L, \xc5\xba as z, \xe2\x98\x8e as ?); "
      "ADR;TYPE=other \"Chalet 3, Mont-Tremblant, QC, J8E\" not kept (home and work addresses are taken); not "
      "kept: ADR country (3)\n")
      << "a BDAY without a year is no loss: year 0 is a date without a year";
}

// What the card holds once keeps the first value; a second is reported
// with its value, and so is an unknown CHARSET of a value that was read.
// X-ORVAN-DOB reads back with its semicolons escaped, as vobject-based
// programs (khard, radicale) rewrite it.
TEST(ExchangeImport, APropertyTheCardHoldsOnceKeepsTheFirst) {
  TempDir dir, src;
  // The first card repeats what a card can hold once, and puts its cell number before its home
  // number. The second sets X-ORVAN-DOB against BDAY. In the file its value reads 3\;15\;62, since
  // the doubled backslash is C++ escaping; it must give month 3, day 15, year 62, and the BDAY of
  // 1999 must not replace it.
  src.Write("twice.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            "N:First;Ann;;;\r\nN:Second;Bea;;;\r\n"
            "BDAY:1960-01-02\r\nBDAY:1970-03-04\r\n"
            "NOTE;CHARSET=KOI8-R:one\r\nNOTE;CHARSET=KOI8-R:two\r\n"
            "CATEGORIES:A\r\nCATEGORIES:B\r\n"
            "TEL;TYPE=cell:555-000-0001\r\nTEL;TYPE=home:555-000-0002\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Dob;Dee;;;\r\n"
            "X-ORVAN-DOB:3\\;15\\;62\r\nX-ORVAN-DOB:1;2;3\r\nBDAY:1999-02-03\r\n"
            "END:VCARD\r\n");
  Result r = Cards({"--dir", dir.path(), "import", src.File("twice.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(Field(cards[0], kLastName), "First");
  EXPECT_EQ(Field(cards[0], kInformation), "one");
  EXPECT_EQ(Field(cards[0], kCode), "A");
  // The cell number comes first in the file, yet the home place goes to the number typed home.
  // Filling the places strictly in file order could put 555-000-0001 here.
  EXPECT_EQ(Field(cards[0], kHomePhone), "555-000-0002");
  EXPECT_EQ(Field(cards[0], kWorkPhone), "555-000-0001") << "a cell number takes the place left free";
  EXPECT_EQ(cards[0].Date(kBirthYear), 60);
  EXPECT_EQ(cards[1].Date(kBirthMonth), 3);
  EXPECT_EQ(cards[1].Date(kBirthDay), 15);
  EXPECT_EQ(cards[1].Date(kBirthYear), 62);
  // Within a card the points follow the order of the lines in the file: N, BDAY, NOTE, CATEGORIES.
  // Each card's points share one line, joined by semicolons.
  const std::string want =
      "card 1 (First, Ann): N \"Second;Bea;;;\" not kept (a second N); BDAY \"1970-03-04\" not kept (a second "
      "BDAY); NOTE unknown CHARSET=KOI8-R, read as UTF-8; NOTE \"two\" not kept (a second NOTE); CATEGORIES \"B\" "
      "not "
      "kept (a second CATEGORIES)\n"
      "card 2 (Dob, Dee): X-ORVAN-DOB \"1;2;3\" not kept (a second X-ORVAN-DOB); BDAY \"1999-02-03\" not kept "
      "(X-ORVAN-DOB holds the card's date)\n";
  EXPECT_EQ(r.err, want) << "the second NOTE's CHARSET is not worth a word: the NOTE was not read";
}

// Inside quotes a comma, a doubled quote and a line break are data. A reader that ended a field or
// a row at one of them would shift the columns or give a number of cards other than three.
TEST(ExchangeImport, CsvWithQuotesCommasAndLineBreaks) {
  TempDir dir;
  Result r = Cards({"--dir", dir.path(), "import", Fixture("quoted.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(Field(cards[0], kLastName), "Smith, Jr.");
  EXPECT_EQ(Field(cards[0], kHomeAddress), "12 \"Elm\" Street");
  // The line break inside the quoted field becomes one blank, just as in a vCard NOTE.
  EXPECT_EQ(Field(cards[0], kInformation), "line one line two");
  EXPECT_EQ(cards[0].Date(kBirthYear), 76);
  EXPECT_EQ(Field(cards[1], kLastName),
            "N\xa3\xa4"
            "ez");
  EXPECT_EQ(Field(cards[1], kInformation), "a, b; c");
  EXPECT_EQ(Field(cards[2], kLastName), "O'Brien");
  // The year is a signed number: a value below zero must come through as it is, neither clamped to
  // 0 nor wrapped to a large positive one.
  EXPECT_EQ(cards[2].Date(kBirthYear), -5);
  // One line for three cards: the other two lost nothing, and the comparison of the full text
  // proves that they are not mentioned.
  EXPECT_EQ(r.err,
            "card 1 (Smith, Jr., John): Information kept as \"line one line two\" (line breaks as blanks); not "
            "kept: Email\n")
      << "a column of no layout is named on the cards whose values it held";
}

// Skipped duplicates are counted, and listed only with --verbose: a file
// imported again prints the summary alone.
TEST(ExchangeImport, DuplicatesAreSkippedUnlessKept) {
  TempDir dir;
  // This card agrees with John Smith, card 2 of the fixture, in last name, first name and home
  // phone, but has the code OLD and no middle initial, where the fixture has Q. That it still
  // counts as a duplicate shows that those two fields take no part in the comparison.
  dir.Write(kCardFileName,
            CardFileBytes({MakeCard(
                {{kLastName, "Smith"}, {kFirstName, "John"}, {kHomePhone, "555-123-4567"}, {kCode, "OLD"}})}));
  Result r = Cards({"--dir", dir.path(), "import", Fixture("folded30.vcf")});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
  EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 2u);
  EXPECT_NE(r.out.find("2 cards read, 1 added, 1 skipped as duplicates"), std::string::npos);
  // The folder now holds both cards, Smith as record 1 and O'Donnell-Fitzge as record 2, so this
  // run has nothing to add and must leave the card file unwritten.
  Result again = Cards({"--dir", dir.path(), "import", Fixture("folded30.vcf")});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, Fixture("folded30.vcf") + ": 2 cards read, 0 added, 2 skipped as duplicates; nothing written\n");
  // Losses of a skipped card are not reported either. O'Donnell-Fitzge had several on the first
  // import, but this time nothing of that card was to be written.
  EXPECT_EQ(again.err, "");
  // The first number on a line counts cards of the input, the second counts records of the card
  // file. They cross here because Smith was in the folder before O'Donnell-Fitzge was added behind
  // it. The dry run leaves the folder as it is for the next step.
  Result verbose = Cards({"--dir", dir.path(), "import", "--verbose", "--dry-run", Fixture("folded30.vcf")});
  EXPECT_EQ(verbose.err,
            "card 1 (O'Donnell-Fitzge, Anne-Marie): equal in last name, first name and home phone to card 2 of "
            "DBASE-01.REC, skipped\n"
            "card 2 (Smith, John): equal in last name, first name and home phone to card 1 of DBASE-01.REC, skipped\n");
  // With duplicates kept, both cards go in once more: 2 records and 2 more make 4.
  Result kept = Cards({"--dir", dir.path(), "import", "--keep-duplicates", Fixture("folded30.vcf")});
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 4u);
}

// vCard 3.0 requires N, so exporters write it empty for a firm: the name
// comes from FN (whole when it is the firm's, as ORG says), or from ORG.
// A card with no name is a duplicate only of a card equal in every field.
TEST(ExchangeImport, FirmsWithAnEmptyNAreNamedAndNotTakenForDuplicates) {
  TempDir dir, src;
  std::string firms;
  // The three firms share one work phone, have an empty N and give no home phone. If empty names
  // and empty home phones counted as equal, the second and third would be skipped as duplicates of
  // the first.
  for (const char* firm : {"Acme Plumbing", "Bolt & Nut Hardware", "City Taxi"})
    firms += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:") + firm + "\r\nORG:" + firm +
             ";Sales\r\nTEL;TYPE=WORK:555-0100\r\nEND:VCARD\r\n";
  // Two more ways to a name: the first of these has no FN, so ORG supplies it; the second has an
  // FN that differs from ORG, so it is read as a person and split into "Eve" and "Lee".
  firms +=
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nORG:Dell Vans\r\nTEL;TYPE=WORK:555-0104\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Eve Lee\r\nORG:Far Fields\r\nEND:VCARD\r\n";
  src.Write("firms.vcf", firms);
  Result r = Cards({"--dir", dir.path(), "import", src.File("firms.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, src.File("firms.vcf") + ": 5 cards read, 5 added; DBASE-01.REC holds 5 cards\n");
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 5u);
  // The second name is cut after 16 characters: "Bolt & Nut " takes 11 and leaves room for
  // "Hardw".
  const char* last[] = {"Acme Plumbing", "Bolt & Nut Hardw", "City Taxi", "Dell Vans", "Lee"};
  const char* first[] = {"", "", "", "", "Eve"};
  for (size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(Field(cards[n], kLastName), last[n]);
    EXPECT_EQ(Field(cards[n], kFirstName), first[n]);
  }
  EXPECT_EQ(Field(cards[2], kWorkPhone), "555-0100");
  // ORG counts as lost where it did not supply the name and is not the same as the name taken. So
  // card 5 lists ORG itself, cards 1 to 3 list the unit "Sales" alone, and card 4, named from ORG,
  // lists no loss.
  EXPECT_EQ(r.err,
            "card 1 (Acme Plumbing): FN \"Acme Plumbing\" taken whole as last name (the name of the firm, as ORG "
            "gives it); not kept: ORG unit\n"
            "card 2 (Bolt & Nut Hardw): FN kept as \"Bolt & Nut Hardw\" (cut to 16 characters); FN \"Bolt & Nut "
            "Hardware\" taken whole as last name (the name of the firm, as ORG gives it); not kept: ORG unit\n"
            "card 3 (City Taxi): FN \"City Taxi\" taken whole as last name (the name of the firm, as ORG gives it); "
            "not kept: ORG unit\n"
            "card 4 (Dell Vans): ORG \"Dell Vans\" taken as last name (neither N nor FN gives a name)\n"
            "card 5 (Lee, Eve): FN \"Eve Lee\" taken as last name \"Lee\", first name \"Eve\"; not kept: ORG\n");

  // Rows of a work phone alone: the same only when equal everywhere.
  TempDir rows;
  rows.Write(kCardFileName, CardFileBytes({MakeCard({{kWorkPhone, "555-0200"}})}));
  // Row by row: 555-0200 equals record 1 and is skipped; 555-0201 and 555-0202 are added as
  // records 2 and 3; the second 555-0201 equals the first and is skipped; the last 555-0200 has
  // the code TAXI, so it differs in one field and is added as record 4. That makes 3 added and 2
  // skipped.
  src.Write("phones.csv", "WorkPhone,Code\r\n555-0200,\r\n555-0201,\r\n555-0202,\r\n555-0201,\r\n555-0200,TAXI\r\n");
  Result p = Cards({"--dir", rows.path(), "import", "--verbose", src.File("phones.csv")});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, src.File("phones.csv") +
                       ": 5 cards read (orvan-cards CSV), 3 added, 2 skipped as duplicates; DBASE-01.REC holds 4 "
                       "cards; the card file as it was is kept as DBASE-01.BAK\n");
  // A duplicate of a card already in the folder is named by its record in DBASE-01.REC, one of a
  // card from the same run by its place in the input. Card 4 therefore points to card 2 of
  // phones.csv, though that card also became record 2.
  EXPECT_EQ(p.err,
            "card 1 (no name): equal in every field (it has no name) to card 1 of DBASE-01.REC, skipped\n"
            "card 4 (no name): equal in every field (it has no name) to card 2 of " +
                src.File("phones.csv") + ", skipped\n");
}

// UTF-16 with a byte order mark reads as its UTF-8 would, vCard and CSV,
// the format found from the first line; UTF-32 is refused in words.
TEST(ExchangeImport, Utf16WithAByteOrderMarkIsReadAndUtf32Refused) {
  const std::string vcard =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Caf\xc3\xa9;Zo\xc3\xab;;;\r\nTEL;TYPE=home:555-0100\r\n"
      "NOTE:smile \xf0\x9f\x98\x80\r\nEND:VCARD\r\n";
  const std::string csv = "LastName,FirstName,HomePhone\r\nCaf\xc3\xa9,Zo\xc3\xab,555-0100\r\n";
  // The vCard inputs are named .txt, so the name does not give the format away; it has to come
  // from the decoded text. The first letter of the name chooses the byte order, with b for
  // big-endian.
  for (const auto& [name, text] : {std::pair{"le.txt", vcard}, std::pair{"be.txt", vcard}, std::pair{"le.csv", csv}}) {
    SCOPED_TRACE(name);
    TempDir dir, src;
    // Utf16Bytes puts the byte order mark in front, two bytes that must not end up in the first
    // column name or in BEGIN:VCARD.
    src.Write(name, test::Utf16Bytes(text, name[0] == 'b'));
    Result r = Cards({"--dir", dir.path(), "import", src.File(name)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, src.File(name) + ": 1 card read" + (text == csv ? " (orvan-cards CSV)" : "") +
                         ", 1 added; DBASE-01.REC holds 1 card\n");
    std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(Field(cards[0], kLastName), "Caf\x82");
    EXPECT_EQ(Field(cards[0], kFirstName), "Zo\x89");
    EXPECT_EQ(Field(cards[0], kHomePhone), "555-0100");
    if (text == vcard) {
      // In UTF-16 the smiley U+1F600 is a pair of units, D83D and DE00. They must be joined before
      // the change to code page 437: one "?" is expected, not two, and the report quotes the
      // character as its four UTF-8 bytes.
      EXPECT_EQ(Field(cards[0], kInformation), "smile ?");
      EXPECT_EQ(r.err,
                "card 1 (Caf\xc3\xa9, Zo\xc3\xab): NOTE kept as \"smile ?\" (no code page 437 form: \xf0\x9f\x98\x80 "
                "as ?)\n");
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
  TempDir dir, src;
  // The folder starts with a card, so the refusal can be checked against existing bytes as well as
  // by its exit status.
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Caf\x82"}})}));
  const std::string before = dir.Read(kCardFileName);
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one has to be
  // looked for first; otherwise this would be read as UTF-16 text beginning with U+0000.
  src.Write("wide.vcf", std::string("\xFF\xFE\0\0B\0\0\0", 8));
  Result r = Cards({"--dir", dir.path(), "import", src.File("wide.vcf")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvan-cards: " + src.File("wide.vcf") +
                       ": UTF-32LE text (by its byte order mark), which is not read; save it as UTF-8 or UTF-16; "
                       "nothing imported\n");
  EXPECT_EQ(dir.Read(kCardFileName), before);
}

// UTF-16 without a byte order mark, told by the zero bytes of its ASCII
// characters, reads as it would with one; a text whose last unit is broken
// is refused with the byte where it begins, and nothing is written; a CSV
// row of nothing but U+FFFD never becomes a card.
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // A directory iterator gives its entries in no set order. Two listings of an unchanged folder
  // can be compared safely once they are sorted.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExchangeImport, Utf16WithoutAMarkIsReadAndABrokenEndRefused) {
  const std::string csv = "LastName,FirstName,HomePhone\r\nCaf\xc3\xa9,Zo\xc3\xab,555-0100\r\n";
  const std::string vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Caf\xc3\xa9;Zo\xc3\xab;;;\r\nEND:VCARD\r\n";
  // Cuts off the two bytes of the mark that Utf16Bytes writes, and leaves the text itself as it
  // was.
  auto without_mark = [](const std::string& utf8, bool big_endian) {
    return test::Utf16Bytes(utf8, big_endian).substr(2);
  };
  // An input that must be read, with the byte order the report has to name for it.
  struct Read {
    const char* name;
    std::string bytes;
    const char* order;
  };
  const Read reads[] = {
      {"le.csv", without_mark(csv, false), "UTF-16LE"},
      {"be.csv", without_mark(csv, true), "UTF-16BE"},
      {"le.txt", without_mark(vcard, false), "UTF-16LE"},
      {"be.vcf", without_mark(vcard, true), "UTF-16BE"},
  };
  for (const Read& c : reads) {
    SCOPED_TRACE(c.name);
    TempDir dir, src;
    src.Write(c.name, c.bytes);
    Result r = Cards({"--dir", dir.path(), "import", src.File(c.name)});
    ASSERT_EQ(r.status, 0) << r.err;
    // The guess is reported even though it succeeded and no card lost anything. With a mark the
    // same CSV text gave an empty report, so this line is tied to the missing mark.
    EXPECT_EQ(r.err, src.File(c.name) + ": read as " + c.order +
                         ", told by its zero bytes (it has no byte order mark)\n");
    std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(Field(cards[0], kLastName), "Caf\x82");
    EXPECT_EQ(Field(cards[0], kFirstName), "Zo\x89");
  }

  // An input whose last unit is incomplete. The field "at" is the offset of that unit from the
  // start of the file, a mark included.
  struct Broken {
    const char* what;
    std::string bytes;
    size_t at;
  };
  // The CSV text has 49 characters, 30 in the heading and 19 in the row, line ends included. As
  // UTF-16 that is 98 bytes, or 100 with the mark. The broken unit therefore begins at byte 100,
  // and at byte 98 in the case without a mark.
  const std::string whole = test::Utf16Bytes(csv, false);
  // The big-endian case appends std::string(1, '\0') because a "\0" literal would add nothing. The
  // bytes 3D D8 are the little-endian unit D83D, the first half of a surrogate pair whose second
  // half does not follow. Here the unit is two bytes long and complete in itself, but the
  // character is not.
  const Broken broken[] = {
      {"a byte left alone", whole + "X", whole.size()},
      {"a byte left alone, no mark", whole.substr(2) + "X", whole.size() - 2},
      {"a byte left alone, big-endian", test::Utf16Bytes(csv, true) + std::string(1, '\0'), whole.size()},
      {"half a surrogate pair", whole + "\x3d\xd8", whole.size()},
  };
  for (const Broken& c : broken) {
    SCOPED_TRACE(c.what);
    // Both starting points matter: a refused import must not create a card file in an empty
    // folder, and must not change one that is there.
    for (const bool with_cards : {false, true}) {
      TempDir dir, src;
      if (with_cards) dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "HAVE"}})}));
      // The input lies in a folder of its own, so this list holds just what the import could
      // touch. Comparing the names afterwards catches a temporary file, a counter or a backup left
      // behind.
      const std::vector<std::string> before = FolderNames(dir);
      src.Write("in.csv", c.bytes);
      Result r = Cards({"--dir", dir.path(), "import", src.File("in.csv")});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("text cut short: its last unit, at byte " + std::to_string(c.at) + ", is broken"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
      EXPECT_EQ(FolderNames(dir), before);
      if (with_cards) {
        EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 1u);
      }
    }
  }

  // Rows of nothing but what could not be read, in UTF-8 and from UTF-16.
  TempDir dir, src;
  // EF BF BD is U+FFFD in UTF-8. Row 3 is that character alone; row 4 has it in both columns with
  // blanks around it, which must not count as content. Rows are numbered from the heading, so
  // SMITH is row 2.
  src.Write("fffd.csv", "LastName,HomePhone\r\nSMITH,555-0100\r\n\xef\xbf\xbd\r\n \xef\xbf\xbd , \xef\xbf\xbd\r\n");
  Result r = Cards({"--dir", dir.path(), "import", src.File("fffd.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, src.File("fffd.csv") + ": row 3: nothing but characters that could not be read (U+FFFD); left out\n" +
                       src.File("fffd.csv") +
                       ": row 4: nothing but characters that could not be read (U+FFFD); left out\n");
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(Field(cards[0], kLastName), "SMITH");
  // In little-endian order the six bytes are DC00, CR and LF: the second half of a surrogate pair
  // with no first half. A line end follows it, so the text is not cut short and the import is not
  // refused. The half becomes unreadable text, its row is left out, and JONES remains the one
  // card.
  src.Write("lone.csv", test::Utf16Bytes("LastName\r\nJONES\r\n", false) + std::string("\x00\xdc\r\0\n\0", 6));
  TempDir lone;
  r = Cards({"--dir", lone.path(), "import", src.File("lone.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(RecordsOf(lone.Read(kCardFileName)).size(), 1u);
}

// A file that does not fit is refused whole: 124 cards and 3 more make 127, one over the limit,
// and none of the three goes in, although two would fit. The test then checks the same limit from
// an empty folder and finally fills the file to exactly 126.
TEST(ExchangeImport, PastTheProgramsLoadLimitNothingIsWritten) {
  // The numbers below are written out for a limit of 126, so a changed limit shows up here first.
  EXPECT_EQ(CardLoadLimit(), 126);
  TempDir dir, src;
  std::vector<CardRecord> have;
  for (int n = 0; n < 124; ++n) have.push_back(MakeCard({{kLastName, "Have" + std::to_string(n)}}));
  dir.Write(kCardFileName, CardFileBytes(have));
  dir.Write(kCounterFileName, " 124 \r\n");
  std::string csv = "LastName\r\nA\r\nB\r\nC\r\n";
  src.Write("three.csv", csv);
  const std::string before = dir.Read(kCardFileName);
  Result r = Cards({"--dir", dir.path(), "import", src.File("three.csv")});
  EXPECT_EQ(r.status, 1);
  // The refusal gives the user the numbers to act on: the room left is 126 less 124, which is 2,
  // and that same 2 is offered as the value for --first.
  EXPECT_EQ(r.err, "orvan-cards: " + src.File("three.csv") +
                       ": import refused: 3 cards to add to the 124 in DBASE-01.REC make 127, more than the 126 the "
                       "program can load; 2 cards would fit: take the first with --first 2, or choose cards with "
                       "--only CODE (their look-up code or first category); nothing written\n");
  EXPECT_EQ(dir.Read(kCardFileName), before);
  EXPECT_EQ(dir.Read(kCounterFileName), " 124 \r\n");
  EXPECT_FALSE(dir.Exists(kTempFileName));
  // Into a folder without a card file: none is left behind.
  TempDir empty;
  std::string many = "LastName\r\n";
  // One card over the limit for an empty folder, so the refusal must offer 126, the whole limit.
  for (int n = 0; n < 127; ++n) many += "N" + std::to_string(n) + "\r\n";
  src.Write("many.csv", many);
  Result big = Cards({"--dir", empty.path(), "import", src.File("many.csv")});
  EXPECT_EQ(big.status, 1);
  EXPECT_NE(big.err.find("126 cards would fit"), std::string::npos) << big.err;
  EXPECT_FALSE(empty.Exists(kCardFileName));
  EXPECT_FALSE(empty.Exists(kCounterFileName));
  // The limit itself is allowed: 124 and 2 make 126. This also shows that the refusal above left
  // the folder fit for use, with the counter going from 124 to 126.
  src.Write("two.csv", "LastName\r\nA\r\nB\r\n");
  ASSERT_EQ(Cards({"--dir", dir.path(), "import", src.File("two.csv")}).status, 0);
  EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 126u);
  EXPECT_EQ(dir.Read(kCounterFileName), " 126 \r\n");
}

// More cards than fit: the refusal says how many fit and how to choose;
// --only and --first choose.
TEST(ExchangeImport, PartOfAFileIsTakenWithOnlyOrFirst) {
  TempDir dir, src;
  std::vector<CardRecord> have;
  for (int n = 0; n < 34; ++n) have.push_back(MakeCard({{kLastName, "Have" + std::to_string(n)}}));
  dir.Write(kCardFileName, CardFileBytes(have));
  std::string csv = "LastName,Code\r\n";
  // The first ten rows have the code FRND and the other ninety WORK, so --only FRND selects New0
  // to New9.
  for (int n = 0; n < 100; ++n) csv += "New" + std::to_string(n) + "," + (n < 10 ? "FRND" : "WORK") + "\r\n";
  src.Write("hundred.csv", csv);
  // There is room for 126 less 34, that is 92 cards. The refusal writes nothing, so the next run
  // still starts from 34 records.
  Result all = Cards({"--dir", dir.path(), "import", src.File("hundred.csv")});
  EXPECT_EQ(all.status, 1);
  EXPECT_NE(all.err.find("100 cards to add to the 34 in DBASE-01.REC make 134, more than the 126 the program can "
                         "load; 92 cards would fit: take the first with --first 92, or choose cards with --only CODE"),
            std::string::npos)
      << all.err;
  // The limit applies to the cards chosen, not to those read: of 100 cards ten are taken, and 34
  // and 10 make 44.
  Result only = Cards({"--dir", dir.path(), "import", "--only", "FRND", src.File("hundred.csv")});
  ASSERT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(only.out, src.File("hundred.csv") +
                          ": 100 cards read (orvan-cards CSV), 10 added, 90 not chosen by --only FRND; DBASE-01.REC "
                          "holds 44 cards; the card file as it was is kept as DBASE-01.BAK\n");
  // --first counts cards that are added, not cards that are read. New0 to New9 are in the folder
  // from the run before and are skipped without using it up, then New10 to New14 are taken. That
  // accounts for the 100: 5 added, 10 skipped, 85 left out.
  Result first = Cards({"--dir", dir.path(), "import", "--first", "5", src.File("hundred.csv")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("100 cards read (orvan-cards CSV), 5 added, 10 skipped as duplicates, 85 left out past "
                           "--first 5; DBASE-01.REC holds 49 cards"),
            std::string::npos)
      << first.out;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 49u);
  // New cards go behind the old ones in the order of the file: index 34 is the first after the 34
  // old cards, 44 the first of the second run, and 48 the last.
  EXPECT_EQ(Field(cards[34], kLastName), "New0");
  EXPECT_EQ(Field(cards[44], kLastName), "New10");
  EXPECT_EQ(Field(cards[48], kLastName), "New14");
  // --only takes the first category whole, though the look-up code keeps
  // five characters of it.
  src.Write("long.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Pal;Al;;;\r\nCATEGORIES:FRIENDS,GOLF\r\nEND:VCARD\r\n");
  Result category = Cards({"--dir", dir.path(), "import", "--only", "FRIENDS", src.File("long.vcf")});
  EXPECT_NE(category.out.find("1 added"), std::string::npos) << category.out;
  // The choice is made on the whole word FRIENDS, and the cut to five characters comes after it.
  // In the other order --only FRIENDS would have matched nothing.
  EXPECT_EQ(Field(RecordsOf(dir.Read(kCardFileName)).back(), kCode), "FRIEN");
  // Wrong arguments give status 2, apart from the 1 of an import that was refused. The last case
  // shows that --only is not an option of export.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"import", "--first", "x", "f.csv"},
                                              {"import", "--first", "-1", "f.csv"},
                                              {"import", "--only", " ", "f.csv"},
                                              {"export", "--only", "A"}})
    EXPECT_EQ(Cards(bad).status, 2);
}

// --code NAME=CODE maps a category or group to a look-up code (any of a
// card's, the first that has one), and --only takes several codes in any
// case, the mapped code too.
TEST(ExchangeImport, CodesGivenToCategoriesAndSeveralCodesChosen) {
  TempDir dir, src;
  // One cell holds several labels with ":::" between them. The rows cover a wanted label after
  // another one, wanted labels in different case, a mapped label that is not chosen, a plain code
  // in small letters and a label with no code.
  src.Write("google.csv",
            "First Name,Last Name,Labels,Phone 1 - Label,Phone 1 - Value\r\n"
            "Ann,Holly,* myContacts ::: Holiday Cards,Home,212-555-0101\r\n"
            "Bob,Frost,Family ::: holiday cards,Home,212-555-0102\r\n"
            "Cy,Desk,Work,Home,212-555-0103\r\n"
            "Di,Pal,frnd,Home,212-555-0104\r\n"
            "Ed,Golf,Golfers,Home,212-555-0105\r\n");
  // Both spellings of the option are used. In "--code=Work = WRK" the first "=" ends the option
  // name and the second separates category from code, with the blanks around it dropped. HOLIDAY
  // CARDS has to match labels written in other case.
  Result r = Cards({"--dir", dir.path(), "import", "--code", "HOLIDAY CARDS=XMAS", "--code=Work = WRK", "--only",
                    "xmas,FRND", src.File("google.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Ann and Bob are chosen through XMAS and Di through frnd. Cy's Work is mapped to WRK, which is
  // not asked for, and Ed's Golfers has no code at all, so two cards are left out.
  EXPECT_NE(r.out.find("5 cards read (Google Contacts CSV), 3 added, 2 not chosen by --only xmas,FRND"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err.find("Holid"), std::string::npos) << r.err;  // no word of the category cut to five
  const std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 3u);
  // Bob's first label, Family, has no code, so the search goes on to his second label. Di's code
  // stays in small letters as the file has it: case is ignored for the choice but not changed in
  // the record.
  const std::pair<const char*, const char*> expected[] = {{"Holly", "XMAS"}, {"Frost", "XMAS"}, {"Pal", "frnd"}};
  for (size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(Field(cards[i], kLastName), expected[i].first);
    EXPECT_EQ(Field(cards[i], kCode), expected[i].second) << expected[i].first;
  }
  // Without --only the unmapped keep their first category, cut as before.
  TempDir all;
  ASSERT_EQ(Cards({"--dir", all.path(), "import", "--code", "Work=WRK", src.File("google.csv")}).status, 0);
  const std::vector<CardRecord> every = RecordsOf(all.Read(kCardFileName));
  ASSERT_EQ(every.size(), 5u);
  // Ann's cell begins with "* myContacts", which is passed over; the code comes from the label
  // after it, cut to "Holid".
  EXPECT_EQ(Field(every[0], kCode), "Holid");
  EXPECT_EQ(Field(every[1], kCode), "Famil");
  EXPECT_EQ(Field(every[2], kCode), "WRK");

  // Arguments that must be refused, each with a part of the message expected for it.
  struct Bad {
    std::vector<std::string> args;
    const char* error;
  } const bad[] = {
      {{"--code", "Holiday Cards"}, "--code takes NAME=CODE"},
      {{"--code", "=XMAS"}, "--code takes NAME=CODE"},
      {{"--code", "Holiday Cards="}, "--code takes NAME=CODE"},
      {{"--code", "Holiday Cards=CHRISTMAS"}, "a look-up code has at most 5 characters"},
      {{"--code", "Work=A", "--code", "work=B"}, "--code names work twice"},
      {{"--only", "XMAS,,FRND"}, "--only an empty look-up code"},
      {{"--update", "--keep-duplicates"}, "--update or --keep-duplicates, not both"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> args = {"--dir", all.path(), "import"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    // The input is a readable file that imported well above, so status 2 can come from nothing but
    // the options.
    args.push_back(src.File("google.csv"));
    Result refused = Cards(args);
    EXPECT_EQ(refused.status, 2) << b.error;
    EXPECT_NE(refused.err.find(b.error), std::string::npos) << refused.err;
  }
}

// A value lost by more than three cards is one line with the count and the
// first of them; each card's line keeps what it alone lost. --verbose keeps
// every loss on its card's line.
TEST(ExchangeImport, LossesSharedByManyCardsAreOneLine) {
  // A fixture, its exact short report, and the number of lines the same import gives with
  // --verbose, which is one for each card that lost something.
  struct Case {
    const char* fixture;
    std::string report;
    // The limit is more than three cards. E-mail is lost by five cards in the first fixture and
    // becomes a shared line, which names three and counts "2 more". In the third fixture three
    // cards lose it, and it stays on the line of each.
    size_t verbose_lines;
  } const cases[] = {
      {"google-week1.csv",
       "not kept on 5 cards: E-mail 1 - Value; cards 1 (Adams, Ann), 2 (Baker, Ben), 3 (Cole, Cara) and 2 more\n"
       "not kept on 6 cards: Address 1 - Country; cards 1 (Adams, Ann), 2 (Baker, Ben), 3 (Cole, Cara) and 3 more\n"
       "card 3 (Cole, Cara): not kept: Nickname\n",
       6},
      {"outlook-week.csv",
       "not kept on 6 cards: Home Country/Region; cards 1 (Adams, Ann), 2 (Baker, Ben), 3 (Cole, Cara) and 3 more\n"
       "not kept on 5 cards: E-mail Address; cards 1 (Adams, Ann), 2 (Baker, Ben), 3 (Cole, Cara) and 2 more\n"
       "card 4 (Diaz, Dan): not kept: Job Title\n",
       6},
      // Three cards are a few: each keeps its own line.
      {"outlook.csv",
       "card 1 (N\xC3\xBA\xC3\xB1"
       "ez, Jos\xC3\xA9): Middle Name \"Luis\" kept as its initial \"L\"; Business Postal Code "
       "kept as \"95014\" (cut to 5 characters); Mobile Phone \"+46 70 123 45 67\" put into INFORMATION (home and "
       "work phones are taken); not kept: Business Country/Region, Home Country/Region, E-mail Address\n"
       "card 2 (\xC3\x85ngstr\xC3\xB6m, Zo\xC3\xAB): Home Fax \"+46 8 123 457\" put into INFORMATION (no phone "
       "place for a fax number); not kept: Home Country/Region, E-mail Address\n"
       "card 3 (O'Brien, Patrick): not kept: Other Country/Region, E-mail Address\n",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The two runs need separate folders: in a shared one the second run would find its cards
    // there already, skip them as duplicates and report no losses.
    TempDir dir, verbose;
    Result r = Cards({"--dir", dir.path(), "import", Fixture(c.fixture)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.report);
    Result v = Cards({"--dir", verbose.path(), "import", "--verbose", Fixture(c.fixture)});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.err.find("not kept on"), std::string::npos) << v.err;
    EXPECT_EQ(static_cast<size_t>(std::count(v.err.begin(), v.err.end(), '\n')), c.verbose_lines) << v.err;
    // Six lines mark the two weekly fixtures, which both begin with Ann Adams. The third has other
    // people in it, so this check does not apply to it.
    if (c.verbose_lines == 6) {
      EXPECT_NE(v.err.find("card 1 (Adams, Ann): not kept: "), std::string::npos) << v.err;
    }
  }
}

// An updated export: Cara Cole's home phone changed, Gus Gray is new. The
// row of Cara is not the same card (her home phone differs) but has the
// name of exactly one card: it is reported and not added; --update updates
// that card's changed fields; --keep-duplicates adds it.
TEST(ExchangeImport, ARowWithTheNameOfOneCardIsMaybeTheSameCard) {
  // The folder goes through the steps in turn: six cards from week 1, a code typed in by hand, Gus
  // Gray added, and then Cara updated. Each summary below counts on the step before it.
  TempDir dir;
  ASSERT_EQ(Cards({"--dir", dir.path(), "import", Fixture("google-week1.csv")}).status, 0);
  const std::string week1 = dir.Read(kCardFileName);
  // Something typed in the program since, which the export does not hold.
  std::vector<CardRecord> typed = RecordsOf(week1);
  // Index 2 is Cara Cole. The export has no such code for her, so it shows later whether an update
  // wipes out what the row leaves blank.
  typed[2].SetText(kCode, "XMAS");
  dir.Write(kCardFileName, CardFileBytes(typed));

  // The seven rows divide into five cards unchanged, Gus Gray as new, and Cara with another phone.
  // Six records and one more make seven, and her record keeps its old number until --update is
  // given.
  Result again = Cards({"--dir", dir.path(), "import", Fixture("google-week2.csv")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("7 cards read (Google Contacts CSV), 1 added, 5 skipped as duplicates, 1 not added as "
                           "maybe the same as a card (--update updates it); DBASE-01.REC holds 7 cards"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.err.find("card 3 (Cole, Cara): maybe the same as card 3 (Cole, Cara) of DBASE-01.REC; not added "
                           "(--update updates that card, --keep-duplicates adds this one)\n"),
            std::string::npos)
      << again.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 7u);
  EXPECT_EQ(Field(cards[2], kHomePhone), "212-555-0103");
  EXPECT_EQ(Field(cards[6], kLastName), "Gray");

  // Gus was added by the run before, so he now counts among the six duplicates, and Cara's row is
  // the one left to act on. The number of records stays at seven because an update changes a
  // record in place.
  Result update = Cards({"--dir", dir.path(), "import", "--update", Fixture("google-week2.csv")});
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_NE(update.out.find("7 cards read (Google Contacts CSV), 0 added, 1 updated, 6 skipped as duplicates; "
                            "DBASE-01.REC holds 7 cards"),
            std::string::npos)
      << update.out;
  EXPECT_NE(update.err.find("card 3 (Cole, Cara): card 3 of DBASE-01.REC (the same name) updated: HomePhone: "
                            "\"212-555-0103\" becomes \"646-555-0199\"; not kept: Nickname"),
            std::string::npos)
      << update.err;
  cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 7u);
  EXPECT_EQ(Field(cards[2], kHomePhone), "646-555-0199");
  EXPECT_EQ(Field(cards[2], kCode), "XMAS");  // what the row leaves blank stays
  // Only the changed field: every other byte of the record as it was.
  CardRecord expected = typed[2];
  expected.SetText(kHomePhone, "646-555-0199");
  // Comparing the raw bytes is stricter than comparing the fields: it also catches a record that
  // was rebuilt from its parsed values and lost bytes outside them.
  EXPECT_EQ(cards[2].bytes, expected.bytes);
  // After the update Cara's row agrees with her record in name and home phone, so it is a plain
  // duplicate and the card file is not written again.
  Result twice = Cards({"--dir", dir.path(), "import", "--update", Fixture("google-week2.csv")});
  EXPECT_NE(twice.out.find("0 added, 7 skipped as duplicates; nothing written"), std::string::npos) << twice.out;

  // Two cards of that name: no telling which, so the row is a new card.
  TempDir two;
  // The copy starts from the records before Gus was added and gets a second Cara with a third
  // phone number. The row's number matches neither of the two.
  std::vector<CardRecord> coles = typed;
  coles.push_back(typed[2]);
  coles.back().SetText(kHomePhone, "718-555-0000");
  two.Write(kCardFileName, CardFileBytes(coles));
  Result ambiguous = Cards({"--dir", two.path(), "import", "--update", Fixture("google-week2.csv")});
  // Two added are Cara's row and Gus. An update is not allowed to pick one of two cards of the
  // same name, even when --update is given.
  EXPECT_NE(ambiguous.out.find("2 added, 5 skipped as duplicates"), std::string::npos) << ambiguous.out;

  TempDir kept;
  kept.Write(kCardFileName, week1);
  // Keeping duplicates also switches off the check for the same name, so all seven rows go in,
  // Cara's among them.
  Result both = Cards({"--dir", kept.path(), "import", "--keep-duplicates", Fixture("google-week2.csv")});
  EXPECT_NE(both.out.find("7 added"), std::string::npos) << both.out;
}

// Before an import changes the card file, the file as it was is kept as
// DBASE-01.BAK, replaced by the next import; never over anything else.
TEST(ExchangeImport, TheCardFileAsItWasIsKeptAsBak) {
  TempDir dir, src;
  // The seven extra bytes stand for a record that was cut short. A backup made from parsed cards
  // would lose them, so comparing it with this text proves that it is a copy of the file byte for
  // byte.
  const std::string first = CardFileBytes({MakeCard({{kLastName, "One"}})}) + std::string(7, 'x');
  dir.Write(kCardFileName, first);
  // A mode that differs from the usual one for new files, so that the checks below can tell a mode
  // that was carried over from a default.
  ASSERT_EQ(::chmod(dir.File(kCardFileName).c_str(), 0600), 0);
  src.Write("a.csv", "LastName\r\nTwo\r\n");
  src.Write("b.csv", "LastName\r\nThree\r\n");
  Result r = Cards({"--dir", dir.path(), "import", src.File("a.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("; the card file as it was is kept as DBASE-01.BAK\n"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Read(kBackupFileName), first) << "the file as it was, its partial record too";
  struct stat rec, bak;
  ASSERT_EQ(::stat(dir.File(kCardFileName).c_str(), &rec), 0);
  ASSERT_EQ(::stat(dir.File(kBackupFileName).c_str(), &bak), 0);
  EXPECT_EQ(bak.st_mode & 0777, 0600u) << "the copy is as private as the card file";
  EXPECT_EQ(rec.st_mode & 0777, 0600u);
  // The card file after the first import. The import that next changes it must keep exactly this
  // state.
  const std::string second = dir.Read(kCardFileName);
  // Two runs that change nothing come between the real imports: a dry run, and a.csv again, whose
  // card is there already. The backup must still hold the first state after both; otherwise a
  // harmless run would throw away the state the user may want back.
  EXPECT_EQ(Cards({"--dir", dir.path(), "import", "--dry-run", src.File("b.csv")}).status, 0);
  EXPECT_EQ(Cards({"--dir", dir.path(), "import", src.File("a.csv")}).out.find("DBASE-01.BAK"), std::string::npos)
      << "nothing added, nothing changed: no copy";
  EXPECT_EQ(dir.Read(kBackupFileName), first);
  ASSERT_EQ(Cards({"--dir", dir.path(), "import", src.File("b.csv")}).status, 0);
  EXPECT_EQ(dir.Read(kBackupFileName), second) << "the next import replaces it";
  // Returning to it is a copy of it over the card file.
  dir.Write(kCardFileName, dir.Read(kBackupFileName));
  // Three is gone, while One and Two remain: the backup holds the state just before the last
  // import, not the first one.
  EXPECT_EQ(Cards({"--dir", dir.path(), "list"}).out, "   1  One\n   2  Two\n");
  // A card file made by the import has nothing to keep.
  TempDir fresh;
  ASSERT_EQ(Cards({"--dir", fresh.path(), "import", src.File("a.csv")}).status, 0);
  EXPECT_FALSE(fresh.Exists(kBackupFileName));
  // Never over a folder or a pipe of that name: the import is refused.
  for (const char* kind : {"folder", "fifo"}) {
    SCOPED_TRACE(kind);
    TempDir d;
    d.Write(kCardFileName, first);
    const std::string in_the_way = d.File(kBackupFileName);
    // Both calls return 0 on success, so one check serves for either kind. Opening a pipe for
    // writing can wait for a reader, so what stands in the way has to be recognised by its type
    // and not by trying to open it.
    ASSERT_EQ(std::string(kind) == "folder" ? ::mkdir(in_the_way.c_str(), 0755) : ::mkfifo(in_the_way.c_str(), 0644),
              0);
    for (bool dry : {true, false}) {
      std::vector<std::string> args = {"--dir", d.path(), "import", src.File("b.csv")};
      // Position 3 is just behind "import", so the option comes before the file name.
      if (dry) args.insert(args.begin() + 3, "--dry-run");
      Result refused = Cards(args);
      EXPECT_EQ(refused.status, 1) << "a dry run tells the same";
      EXPECT_NE(refused.err.find("DBASE-01.BAK is not a regular file; the copy of the card file cannot go there; "
                                 "nothing imported"),
                std::string::npos)
          << refused.err;
      // The refusal comes before any writing: the card file keeps its bytes, the partial record
      // included.
      EXPECT_EQ(d.Read(kCardFileName), first);
      EXPECT_FALSE(d.Exists(kCounterFileName)) << "refused before the counter is written";
    }
  }
}

// rolo's example file: one line a card that lost something, and a second
// import of it, every card a duplicate, prints the summary alone.
TEST(ExchangeImport, RolosExampleFileImportedTwice) {
  const std::string rolo = "/usr/share/doc/rolo/examples/contacts.vcf";
  // The test reads a file that comes with an installed package, so its absence is reported with
  // the remedy instead of as a failed import.
  ASSERT_EQ(::access(rolo.c_str(), R_OK), 0) << "rolo is a test package: scripts/install-packages.sh --tests";
  TempDir dir;
  Result first = Cards({"--dir", dir.path(), "import", rolo});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, rolo + ": 27 cards read, 27 added; DBASE-01.REC holds 27 cards\n");
  // At most one line a card: the shared line for EMAIL replaces the notes it stands for and does
  // not come on top of 27 others.
  const long lines = std::count(first.err.begin(), first.err.end(), '\n');
  EXPECT_LE(lines, 27) << first.err;
  // A value lost by many cards first, on a line of its own (26 lost EMAIL).
  EXPECT_NE(first.err.find("not kept on 26 cards: EMAIL; cards 1 (Public, John), 2 (Dawson, Frank), 3 (Howes, "),
            std::string::npos)
      << first.err;
  // Looks at the start of each line: it is either about one card or about a value that many cards
  // lost. No third kind is expected.
  for (size_t at = 0; at < first.err.size(); at = first.err.find('\n', at) + 1)
    EXPECT_TRUE(first.err.compare(at, 5, "card ") == 0 || first.err.compare(at, 12, "not kept on ") == 0)
        << first.err.substr(at, 80);
  // The inner search finds the first line about a single card and the outer one starts from there.
  // EMAIL must not come up again, since the shared line already accounts for it.
  EXPECT_EQ(first.err.find(": EMAIL", first.err.find("\ncard ")), std::string::npos) << first.err;
  std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 27u);
  // Numbers whole: North American ones as NNN-NNN-NNNN, the others as
  // written or without their separators, or in INFORMATION.
  EXPECT_EQ(Field(cards[0], kWorkPhone), "213-555-1234");
  EXPECT_EQ(Field(cards[4], kHomePhone), "+6495550000");
  EXPECT_EQ(Field(cards[5], kHomePhone), "+85212345678");
  EXPECT_EQ(Field(cards[1], kWorkPhone), "919-676-9515") << "the voice number, not the fax";
  // The fax number has no phone place of its own. It goes into INFORMATION with the word "fax"
  // before it, so that it is not taken for a voice number, and stays as it was written.
  EXPECT_EQ(Field(cards[1], kInformation), "fax +1-919-676-9564");
  Result again = Cards({"--dir", dir.path(), "import", rolo});
  // The one card of the file with a UID is that card again, by its UID.
  EXPECT_EQ(again.out, rolo + ": 27 cards read, 0 added, 1 unchanged, 26 skipped as duplicates; nothing written\n");
  EXPECT_EQ(again.err, "");
}

// vobject, the reader and writer of khard and radicale, writes the
// semicolons of X-ORVAN-DOB escaped; the card comes back the same.
TEST(ExchangeImport, ACardRewrittenByVobjectComesBackTheSame) {
  TempDir from, to;
  // Values that an ordinary import would be likely to alter: a phone number without dashes, a year
  // written with its century, and a date with no year.
  std::vector<CardRecord> cards = {MakeCard({{kLastName, "Odd"}, {kHomePhone, "5551234567"}}, 3, 15, 1962),
                                   MakeCard({{kLastName, "Yearless"}}, 7, 4, 0)};
  from.Write(kCardFileName, CardFileBytes(cards));
  ASSERT_EQ(Cards({"--dir", from.path(), "export", "-o", from.File("out.vcf")}).status, 0);
  // Year 0 means that no year is known. The export writes it in the short form of a date, with two
  // dashes in place of the year, then month 07 and day 04.
  EXPECT_NE(from.Read("out.vcf").find("BDAY:--0704\r\n"), std::string::npos);
  const std::string rewrite =
      "/usr/bin/python3 -c \"import sys, vobject; "
      "sys.stdout.write(''.join(c.serialize() for c in vobject.readComponents(open(sys.argv[1]).read())))\" " +
      from.File("out.vcf") + " > " + from.File("vobject.vcf");
  ASSERT_EQ(std::system(rewrite.c_str()), 0);
  // Makes sure that the rewritten file really has the escaped semicolons. Without them the import
  // below would pass without testing what it is meant to.
  ASSERT_NE(from.Read("vobject.vcf").find("X-ORVAN-DOB:3\\;15\\;1962"), std::string::npos) << from.Read("vobject.vcf");
  Result r = Cards({"--dir", to.path(), "import", from.File("vobject.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Contents(RecordsOf(to.Read(kCardFileName))), Contents(cards))
      << "the program's own file keeps its numbers as written, 5551234567 too";
}

// The notes must be the same as in a real import, so that a user can judge the losses beforehand.
// They depend on which places are already taken, so the cards have to be fitted in full even
// though nothing is saved. The summary says "would be added" and "would hold".
TEST(ExchangeImport, DryRunReportsAndWritesNothing) {
  TempDir dir;
  Result r = Cards({"--dir", dir.path(), "import", "--dry-run", Fixture("qp21.vcf")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("kept as the work phone (the home phone is taken)"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("2 would be added; DBASE-01.REC would hold 2 cards (dry run, nothing written)"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(dir.Exists(kCardFileName));
  EXPECT_FALSE(dir.Exists(kCounterFileName));
}

// The card file is held open here through the program's own CardFile, and "running" has to stay in
// scope for the whole test: the hold is meant to last through the import, the list and the export.
TEST(ExchangeImport, RefusedWhileTheProgramHoldsTheCardFile) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Held"}})}));
  const std::string before = dir.Read(kCardFileName);
  Folder folder(dir.path());
  CardFile running(folder);  // what a running orvan holds
  running.OpenCardFile();
  Result r = Cards({"--dir", dir.path(), "import", Fixture("qp21.vcf")});
  EXPECT_EQ(r.status, 1);
  // One line means that the refusal comes alone: the notes on losses that this fixture gives in
  // other tests are not printed for an import that did not happen.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  const std::string& last = r.err;
  EXPECT_EQ(last.rfind("orvan-cards: ", 0), 0u) << last;
  EXPECT_NE(last.find("in use by another program (is orvan running in this folder?); nothing imported"),
            std::string::npos)
      << last;
  EXPECT_EQ(dir.Read(kCardFileName), before);
  // Export and list read on.
  EXPECT_EQ(Cards({"--dir", dir.path(), "list"}).out, "   1  Held\n");
  EXPECT_EQ(Cards({"--dir", dir.path(), "export"}).status, 0);
}

TEST(ExchangeImport, AFortyCardExportPassesAStrictReaderAndComesBackUnchanged) {
  // Debian's python3, where python3-vobject is installed (a python3 of
  // one's own on PATH need not have it).
  TempDir from, to;
  // The even cards cycle through nine round trip cards and the odd ones are filled to the full
  // width with a byte from 0x81 to 0xA7. For n = 20, n / 2 % 9 is 10 % 9, so card 1 comes up
  // again.
  std::vector<CardRecord> cards;
  for (int n = 0; n < 40; ++n) {
    CardRecord c = n % 2 ? FullWidth(static_cast<char>(0x80 + n)) : RoundTripCards()[static_cast<size_t>(n / 2 % 9)];
    // The number makes each name different. Without it the repeated cards would be skipped as
    // duplicates and fewer than forty would come back. The three bytes above 0x7F put characters
    // outside ASCII into every name, and even "Card39" with them takes 10 of the 16 characters.
    c.SetText(kLastName, "Card" + std::to_string(n) + " \x82\xa4\xc5");
    cards.push_back(c);
  }
  from.Write(kCardFileName, CardFileBytes(cards));
  ASSERT_EQ(Cards({"--dir", from.path(), "export", "-o", from.File("forty.vcf")}).status, 0);
  // Standard error goes into the same file as the output, so a failure can show the reader's
  // complaint, and the comparison with "40\n" below also fails on any warning.
  const std::string cmd = "/usr/bin/python3 " + Fixture("check_vcard.py") + " " + from.File("forty.vcf") + " > " +
                          from.File("check.out") + " 2>&1";
  int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << from.Read("check.out");
  EXPECT_EQ(from.Read("check.out"), "40\n");
  ASSERT_EQ(Cards({"--dir", to.path(), "import", from.File("forty.vcf")}).status, 0);
  // Compares the cards in order, so a card that was moved counts as a failure as much as one that
  // was changed.
  EXPECT_EQ(Contents(RecordsOf(to.Read(kCardFileName))), Contents(cards));
}

// Clears the hook whenever the scope ends, also when a failed ASSERT returns early. The hook
// refers to local variables of the test and must not be called once they are gone.
struct FaultGuard {
  ~FaultGuard() { SetFaultHook(nullptr); }
};

// Makes a CSV of the heading and the given number of cards, New0 upwards. The names differ, so no
// card is a duplicate of another; with 0 the heading stands alone.
std::string CsvOf(int cards) {
  std::string csv = "LastName\r\n";
  for (int n = 0; n < cards; ++n) csv += "New" + std::to_string(n) + "\r\n";
  return csv;
}

// A file that would make a save of the card file or of its counter fail is
// refused before the card file is touched, in a dry run too.
TEST(ExchangeImport, WhatWouldFailASaveIsRefusedBeforeTheCardFileIsTouched) {
  namespace fs = std::filesystem;
  // What stands in the place of the file: a folder, or a symbolic link to another file.
  enum Kind { kFolder, kLink };
  struct Case {
    const char* name;
    Kind kind;
  } cases[] = {
      {"FILE-NUM.DAT", kFolder}, {"FILE-NUM.DAT", kLink}, {"FILE-NUM.DAT~", kFolder}, {"R-Z-FILE.TMP", kFolder}};
  TempDir src;
  src.Write("ten.csv", CsvOf(10));
  for (const Case& c : cases) {
    // The dry run has to find the same obstacle. Otherwise it would promise an import that then
    // fails.
    for (bool dry : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (c.kind == kFolder ? " folder" : " link") + (dry ? " dry" : ""));
      TempDir dir;
      std::vector<CardRecord> five(5, MakeCard({{kLastName, "Have"}}));
      dir.Write(kCardFileName, CardFileBytes(five));
      dir.Write(kCounterFileName, " 5 \r\n");
      // The target of the link. It starts with the same text as the counter; if the import wrote
      // through the link, it would hold 15 afterwards, 5 cards and 10 more.
      dir.Write("elsewhere", " 5 \r\n");
      // Makes room for the obstacle. The counter was written just above and has to go; where the
      // name does not exist yet, removing it does nothing and is no error.
      fs::remove(dir.File(c.name));
      if (c.kind == kFolder)
        fs::create_directory(dir.File(c.name));
      else
        fs::create_symlink(dir.File("elsewhere"), dir.File(c.name));
      const std::string before = dir.Read(kCardFileName);
      std::vector<std::string> args = {"--dir", dir.path(), "import"};
      if (dry) args.emplace_back("--dry-run");
      args.push_back(src.File("ten.csv"));
      Result r = Cards(args);
      EXPECT_EQ(r.status, 1);
      // The message begins with the name of the file in the way, so the user knows what to move. A
      // search from position 0 that must succeed at 0 is a test of how the text starts.
      EXPECT_EQ(r.err.rfind(std::string("orvan-cards: ") + c.name + ": ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find("; nothing imported\n"), std::string::npos) << r.err;
      EXPECT_EQ(dir.Read(kCardFileName), before);
      // The target was not written through the link.
      EXPECT_EQ(dir.Read("elsewhere"), " 5 \r\n");
      EXPECT_FALSE(dir.Exists(kBackupFileName)) << "refused before the copy of the card file is made";
    }
  }
}

// The exit status says what became of the card file: 1 as it was (and the
// counter put back), 3 with the cards in when a step after the replacement
// failed.
TEST(ExchangeImport, TheExitStatusSaysWhatBecameOfTheCardFile) {
  // One failing system call and what must follow from it: the operation, the file it fails on,
  // whether it fails before or after the card file has been replaced, and the exit status and
  // message expected.
  struct Case {
    const char* name;
    SysOp op;
    const char* file;  // "" for the folder
    // The folder can be flushed at more than one moment. This flag picks a flush after the card
    // file's rename, where the new cards are already in place and the status has to be 3.
    bool after_card_rename;
    bool new_folder;
    int status;
    const char* says;
  } cases[] = {
      {"the counter's write", SysOp::Write, "FILE-NUM.DAT~", false, false, 1,
       "FILE-NUM.DAT~: write: No space left on device; nothing imported"},
      {"the counter's write in a new folder", SysOp::Write, "FILE-NUM.DAT~", false, true, 1,
       "FILE-NUM.DAT~: write: No space left on device; nothing imported"},
      {"the card file's rename", SysOp::Rename, "DBASE-01.REC", false, false, 1,
       "R-Z-FILE.TMP: rename: No space left on device; nothing imported"},
      {"the card file's rename in a new folder", SysOp::Rename, "DBASE-01.REC", false, true, 1,
       "R-Z-FILE.TMP: rename: No space left on device; nothing imported"},
      {"the folder's flush after the card file's rename", SysOp::Fsync, "", true, false, 3,
       ": fsync: No space left on device; the cards are in "},
  };
  TempDir src;
  src.Write("three.csv", CsvOf(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.new_folder) {
      dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Have"}}), MakeCard({{kLastName, "Also"}})}));
      // With two cards in the file a matching counter would say 2. The 7 shows whether a failed
      // import puts back the old text or works out a new number.
      dir.Write(kCounterFileName, " 7 \r\n");  // out of step, as a hand-made folder may be
    }
    const std::string cards_before = c.new_folder ? "" : dir.Read(kCardFileName);
    // The hook gets a bare file name for files and the full path for the folder, so the empty name
    // in the table is replaced by the path of this case's folder.
    const std::string file = *c.file ? c.file : dir.path();
    FaultGuard guard;
    bool renamed = false;
    // The test for the failing call comes before the flag is set, so the card file's own rename
    // still counts as before the replacement. That is what lets the two rename cases hit it.
    SetFaultHook([&](SysOp op, const std::string& name) {
      InjectedFault f;
      if (op == c.op && name == file && renamed == c.after_card_rename) f.errnum = ENOSPC;
      if (op == SysOp::Rename && name == kCardFileName) renamed = true;
      return f;
    });
    Result r = Cards({"--dir", dir.path(), "import", src.File("three.csv")});
    // Cleared before the checks, so that they read the folder without simulated failures. The
    // guard covers the ways out that do not reach this line.
    SetFaultHook(nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(dir.Exists(kTempFileName));
    // The cards are in despite the failure: 2 and 3 make 5, and the counter has been corrected
    // from 7 to 5. The summary is still printed, so the user does not import the same file again.
    if (c.status == 3) {
      EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 5u);
      EXPECT_EQ(dir.Read(kCounterFileName), " 5 \r\n");
      EXPECT_NE(r.out.find("3 added; DBASE-01.REC holds 5 cards"), std::string::npos) << r.out;
    } else if (c.new_folder) {
      // In a new folder, putting things back means removing them: a counter without a card file
      // would be a state that was not there before.
      EXPECT_FALSE(dir.Exists(kCardFileName));
      EXPECT_FALSE(dir.Exists(kCounterFileName));
    } else {
      // The counter had been replaced, or was about to be, when the import failed; its old text
      // must be back exactly, even though 7 does not match the two cards.
      EXPECT_EQ(dir.Read(kCardFileName), cards_before);
      EXPECT_EQ(dir.Read(kCounterFileName), " 7 \r\n");
    }
  }
  // The result line lost: the cards are in (3), or the dry run told nothing (1).
  for (bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run, result lost" : "result lost");
    TempDir dir;
    std::vector<std::string> args = {"--dir", dir.path(), "import"};
    if (dry) args.emplace_back("--dry-run");
    args.push_back(src.File("three.csv"));
    // The output goes to a stream that cannot be written, so RunCommand is called directly with
    // streams of the test's own instead of through Cards.
    FullDisk full;
    std::ostream out(&full);
    std::ostringstream err;
    // By the time the result line fails, a real import has replaced the card file, hence 3. A dry
    // run has changed nothing and has failed at the one thing it was for, hence 1.
    EXPECT_EQ(RunCommand(args, out, err), dry ? 1 : 3);
    EXPECT_NE(err.str().find(std::string("orvan-cards: standard output: write: No space left on device") +
                             (dry ? "\n" : "; the cards are in")),
              std::string::npos)
        << err.str();
    // The folder bears out the status: there is a card file after the real import and none after
    // the dry run.
    EXPECT_EQ(dir.Exists(kCardFileName), !dry);
  }
}

}  // namespace
}  // namespace orvan::verbs
