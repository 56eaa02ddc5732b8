/*
 * Checks the phone number code at three levels: the text a single number gets, the kind read from
 * a label, and the sharing out of a whole list over a card. Each test runs a table of cases in one
 * loop, with SCOPED_TRACE naming the case that failed. The placing test starts every case from a
 * blank card, sets INFORMATION first, and then compares all three fields and the notes, so a
 * number that lands in the wrong field or goes unreported shows up.
 */
#include "formats/phone_numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/testing/format_fixtures.h"

namespace orvan::formats {
namespace {

using test::Field;

// A number is never cut: it differs from the file's only by separators (or
// a North American +1).
TEST(PhoneNumbers, ANumberIsWrittenNorthAmericanAsWrittenOrWithoutSeparators) {
  // The lengths sit close to the limit of 12 on purpose of the rule they show: "555-123-4567 x89"
  // still has 13 characters without its separators and gets no field, while "+46 70 123 45 67"
  // comes down to exactly 12.
  struct Case {
    const char* number;
    // True skips the North American form and tries the number with its outer blanks first, so
    // "5551234567" gets no hyphens and " 555-0100" keeps its blank.
    bool as_written;
    // nullopt means that no form fits whole, which is not the same as an empty field.
    std::optional<std::string> field;
  } cases[] = {
      // North American: ten digits, or eleven after 1 or +1.
      {"+1-213-555-1234", false, "213-555-1234"},
      {"1 (800) 555-0199", false, "800-555-0199"},
      {"(555) 310-2200", false, "555-310-2200"},
      {"555.123.4567", false, "555-123-4567"},
      {"5551234567", false, "555-123-4567"},
      {"+1-123-555-4444", false, "123-555-4444"},  // +1 says North America
      // Not North American: kept as written when it fits...
      {"123-555-4444", false, "123-555-4444"},  // no area code starts with 1
      {"555-0123", false, "555-0123"},
      {"030 1234567", false, "030 1234567"},
      {"  555-0123 ", false, "555-0123"},
      // ... else without its separators ...
      {"+46 70 123 45 67", false, "+46701234567"},
      {"+852-1234-5678", false, "+85212345678"},
      {"+64-9-555-0000", false, "+6495550000"},
      {"08-555 123 45", false, "0855512345"},
      {"+49\xc2\xa0"
       "30\xe2\x80\x91"
       "123456",
       false, "+4930123456"},  // no-break blank, Unicode hyphen
      // ... else not at all: no digit is dropped, nor a letter.
      {"+420-2607-1234-1234", false, std::nullopt},
      {"555-123-4567 x89", false, std::nullopt},
      {"+44 (0)20 7946 0958", false, std::nullopt},
      // The program's own files: as the card held it.
      {"5551234567", true, "5551234567"},
      {" 555-0100", true, " 555-0100"},
      {"+46 70 123 45 67", true, "+46701234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(PhoneFieldText(c.number, c.as_written), c.field);
  }
}

// The labels with two words pin the order of the table: "Work Fax" and "Work Mobile" both hold
// "work", which stands after "fax" and "mobile" there. "Google Voice" and the empty label hold no
// word of the table and fall back to kVoice.
TEST(PhoneNumbers, LabelsSayTheKindByTheirFirstWordOfTheTable) {
  struct Case {
    const char* label;
    PhoneKind kind;
  } cases[] = {
      {"Work Fax", PhoneKind::kFax}, {"* Mobile", PhoneKind::kCell}, {"Work Mobile", PhoneKind::kCell},
      {"Home", PhoneKind::kHome},    {"work", PhoneKind::kWork},     {"Pager", PhoneKind::kPager},
      {"Main", PhoneKind::kVoice},   {"", PhoneKind::kVoice},        {"Google Voice", PhoneKind::kVoice},
      {"Telex", PhoneKind::kDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PhoneKindOfLabel(c.label), c.kind);
  }
}

// The first home and work numbers in their places, other voice numbers in a
// place left free, the rest after INFORMATION: voice before fax and pager.
TEST(PhoneNumbers, PlacesVoiceFirstAndTheRestInInformation) {
  using K = PhoneKind;
  // The order of the phones matters as much as their kinds. In the third case the fax comes first
  // in the list but last in INFORMATION, because voice numbers are queued before it. In the case
  // without room the line already has 51 characters, and even the compact "; pager 5553" would add
  // 12, more than the field has left.
  struct Case {
    const char* name;
    std::vector<Phone> phones;
    // Set before placing; new numbers must follow it after "; " and never replace it.
    const char* info_before;
    const char* home;
    const char* work;
    const char* info;
    // Compared whole and in order. An empty list also counts: a cell number in a free place, or a
    // number that only lost its separators, must give no note.
    std::vector<std::string> notes;
  } cases[] = {
      {"a fax listed first leaves the work place to the voice number",
       {{K::kFax, "555-310-9001", "TEL;TYPE=fax,work"}, {K::kWork, "555-310-9000", "TEL;TYPE=work"}},
       "",
       "",
       "555-310-9000",
       "fax 555-310-9001",
       {"TEL;TYPE=fax,work \"555-310-9001\" put into INFORMATION (no phone place for a fax number)"}},
      {"a cell number takes a place left free",
       {{K::kCell, "555-000-0001", "TEL;TYPE=cell"}, {K::kHome, "555-000-0002", "TEL;TYPE=home"}},
       "",
       "555-000-0002",
       "555-000-0001",
       "",
       {}},
      {"with both places taken, voice numbers go into INFORMATION before the fax",
       {{K::kFax, "555-1", "Home Fax"},
        {K::kHome, "555-2", "Home Phone"},
        {K::kCell, "+46 70 123 45 67", "Mobile Phone"},
        {K::kWork, "555-3", "Business Phone"}},
       "Likes tea",
       "555-2",
       "555-3",
       "Likes tea; cell +46 70 123 45 67; fax 555-1",
       {"Mobile Phone \"+46 70 123 45 67\" put into INFORMATION (home and work phones are taken)",
        "Home Fax \"555-1\" put into INFORMATION (no phone place for a fax number)"}},
      {"a number too long for its place leaves the place to the next",
       {{K::kHome, "+420-2607-1234-1234", "TEL;TYPE=home"}, {K::kCell, "555-0199", "TEL;TYPE=cell"}},
       "",
       "555-0199",
       "",
       "home +420-2607-1234-1234",
       {"TEL;TYPE=home \"+420-2607-1234-1234\" put into INFORMATION (longer than a phone field)"}},
      {"a second home number on the work place is told",
       {{K::kHome, "555-1212", "TEL;TYPE=home"}, {K::kHome, "555-9999", "TEL;TYPE=home"}},
       "",
       "555-1212",
       "555-9999",
       "",
       {"TEL;TYPE=home \"555-9999\" kept as the work phone (the home phone is taken)"}},
      {"without room in INFORMATION a number is not kept, and told so",
       {{K::kHome, "555-1", "TEL"}, {K::kWork, "555-2", "TEL"}, {K::kPager, "555-3", "TEL;TYPE=pager"}},
       "An information line of fifty-one characters, nearly",
       "555-1",
       "555-2",
       "An information line of fifty-one characters, nearly",
       {"TEL;TYPE=pager \"555-3\" not kept (no phone place for a pager number; no room in INFORMATION)"}},
      {"a number that does not fit whole goes in without its separators",
       {{K::kWork, "+1 (303) 555 0100", "TEL"}, {K::kHome, "+46 8 123 45 67", "TEL"}},
       "",
       "+4681234567",
       "303-555-0100",
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardRecord card = CardRecord::Blank();
    card.SetText(kInformation, c.info_before);
    PlacedPhones placed = PlacePhones(card, c.phones, false);
    // Field drops the trailing blanks, so an empty string here stands for a place left blank.
    EXPECT_EQ(Field(card, kHomePhone), c.home);
    EXPECT_EQ(Field(card, kWorkPhone), c.work);
    EXPECT_EQ(Field(card, kInformation), c.info);
    EXPECT_EQ(placed.notes, c.notes);
  }
}

}  // namespace
}  // namespace orvan::formats
