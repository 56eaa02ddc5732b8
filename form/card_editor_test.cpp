#include "form/card_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "cards/testing/card_fixtures.h"
#include "form/card_form.h"
#include "form/card_screen.h"
#include "terminal/headless_console.h"
#include "text/text_format.h"
#include "ui/paint.h"

namespace orvan::test {
namespace {

constexpr Key kTab = Key::Char(9), kEnter = Key::Char(13), kEsc = Key::Char(27), kEnd = Key::Ext(keys::kEnd);

class EditCardTest : public ::testing::Test {
 protected:
  Screen& s() { return con.screen(); }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) con.AddKey(kTab);
  }
  // Paints the card and a title, as the commands do, then edits it.
  void Edit(CardRecord& card) {
    DrawCardTemplate(s(), true);
    ShowCard(s(), card);
    Paint(s(), 1, 27, colours::kBright, "ORVAN MODE:  EDITING A CARD");
    EditCard(editor, card);
    EXPECT_EQ(con.KeysLeft(), 0u) << "the card ended before its last key";
  }

  HeadlessConsole con;
  FieldEditor editor{con};
};

const CardRecord kSmith = MakeCard({{kHomePhone, "555-123-4567"},
                                    {kLastName, "SMITH"},
                                    {kFirstName, "ANNA"},
                                    {kHomeCity, "SPRINGFIELD"},
                                    {kInformation, "LIKES TEA"}},
                                   7, 14, 61);

TEST_F(EditCardTest, EnterInTheFirstFieldStoresItAndTouchesNothingElse) {
  CardRecord card = kSmith;
  con.AddText("999");
  con.AddKey(kEnter);
  Edit(card);
  CardRecord expected = kSmith;
  expected.SetText(kHomePhone, "999");
  EXPECT_EQ(card, expected);
  EXPECT_EQ(s().RowText(1), std::string(80, ' '));  // the title is gone
  EXPECT_FALSE(s().Cursor().visible);
  EXPECT_EQ(s().CurrentColour(), colours::kBright);
}

TEST_F(EditCardTest, EnterUntouchedKeepsTheCard) {
  CardRecord card = kSmith;
  con.AddKey(kEnter);
  Edit(card);
  EXPECT_EQ(card, kSmith);
}

TEST_F(EditCardTest, TheFormCoversTheValuesUntilTheWalkReachesThem) {
  CardRecord card = kSmith;
  std::vector<std::string> first_name_cells;
  con.on_wait = [&] { first_name_cells.push_back(s().Text(10, 39, 16)); };
  con.AddKey(kTab);
  con.AddKey(kTab);
  con.AddKey(kTab);
  con.AddKey(kEnter);
  Edit(card);
  ASSERT_EQ(first_name_cells.size(), 4u);
  EXPECT_EQ(first_name_cells[0], std::string(16, '_'));
  EXPECT_EQ(first_name_cells[3], "ANNA" + std::string(12, ' '));
}

TEST_F(EditCardTest, AFullPassComesBackToTheFirstFieldWithTheStoredValues) {
  CardRecord card = kSmith;
  std::vector<CursorState> waits;
  con.on_wait = [&] { waits.push_back(s().Cursor()); };
  con.AddText("111");
  Tabs(kFieldCount);  // through all 18 fields, back at the home phone
  con.AddKey(kEnd);
  con.AddText("2");
  con.AddKey(kEnter);
  Edit(card);
  EXPECT_EQ(card.Text(kHomePhone), "111-2       ");  // the 2 is typed on the hyphen's cell
  EXPECT_EQ(card.Text(kLastName), kSmith.Text(kLastName));
  EXPECT_EQ(card.Date(kBirthYear), 61);
  // Each field opens at its place with the cursor behind its text.
  ASSERT_GE(waits.size(), 22u);
  for (int f = 1; f < kFieldCount; ++f) {
    const FieldPlace& p = FieldTable[static_cast<size_t>(f)];
    EXPECT_EQ(waits[static_cast<size_t>(f + 3)].row, p.row) << f;
    EXPECT_GE(waits[static_cast<size_t>(f + 3)].col, p.col) << f;
  }
  EXPECT_EQ(waits[21].row, 7);      // the second pass: home phone
  EXPECT_EQ(waits[21].col, 14);     // behind "111"
  EXPECT_EQ(waits[5].col, 13 + 5);  // last name: behind SMITH, blanks removed
}

TEST_F(EditCardTest, EscRestoresTheFieldAndMovesOn) {
  CardRecord card = kSmith;
  Tabs(2);
  con.AddText("JONES");
  con.AddKey(kEsc);  // last name: back to SMITH, on to the first name
  Tabs(2);
  con.AddText("12");
  con.AddKey(kEsc);  // birth month: stays 7
  con.AddText("3");  // birth day, ended with Enter
  con.AddKey(kEnter);
  Edit(card);
  EXPECT_EQ(card.Text(kLastName), kSmith.Text(kLastName));
  EXPECT_EQ(card.Date(kBirthMonth), 7);
  EXPECT_EQ(card.Date(kBirthDay), 3);
  EXPECT_EQ(s().Text(10, 13, 18), "SMITH" + std::string(13, ' '));
  EXPECT_EQ(s().Text(10, 67, 6), " 7- 3-");
}

TEST_F(EditCardTest, NamesAreCutToTheirStoredWidthButShownInFull) {
  CardRecord card = CardRecord::Blank();
  Tabs(2);
  con.AddText("ABCDEFGHIJKLMNOPQR");  // 18
  con.AddKey(kTab);
  con.AddText("abcdefghijklmnop");  // 16
  con.AddKey(kEnter);
  Edit(card);
  EXPECT_EQ(card.Text(kLastName), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(card.Text(kFirstName), "abcdefghijklmn");
  EXPECT_EQ(s().Text(10, 13, 18), "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(s().Text(10, 39, 16), "abcdefghijklmnop");
}

TEST_F(EditCardTest, ZeroByteFieldsOfTheSeedRecordSurviveUntilTyped) {
  CardRecord seed;  // the seed of an empty file: zero bytes but the record number
  seed.SetRecNo(1);
  CardRecord card = seed;
  std::vector<CursorState> waits;
  con.on_wait = [&] { waits.push_back(s().Cursor()); };
  Tabs(kFieldCount);  // a whole pass untouched
  con.AddKey(kTab);   // home phone again
  con.AddText("A");   // work phone: the first character clears the zero bytes
  con.AddKey(kEnter);
  DrawCardTemplate(s(), true);
  EditCard(editor, card);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits[0].col, 11 + 12);  // behind the twelve zero bytes
  CardRecord expected = seed;
  expected.SetText(kWorkPhone, "A");
  EXPECT_EQ(card, expected);  // the dates read 0 and stay 0
}

TEST_F(EditCardTest, DatesAreReadAsNumbersRoundedAndReprinted) {
  struct DateCase {
    int field;
    std::string typed;  // empty: left untouched
    int16_t stored;
    std::string shown;
  };
  const DateCase cases[] = {
      {kBirthMonth, "-5", -5, "-5-"}, {kBirthMonth, ".5", 0, " 0-"}, {kBirthMonth, "AB", 0, " 0-"},
      {kBirthMonth, "", 0, " 0-"},    {kBirthDay, "12", 12, "12-"},  {kBirthDay, "7", 7, " 7-"},
      {kBirthDay, "1X", 1, " 1-"},    {kBirthYear, "", 0, " 0"},     {kBirthYear, "99", 99, "99"},
      {kBirthYear, " 8", 8, " 8"},    {kBirthYear, "-", 0, " 0"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " typed '" << c.typed << "'");
    HeadlessConsole hc;
    FieldEditor date_editor(hc);
    CardRecord card = CardRecord::Blank();
    for (int i = 0; i < c.field; ++i) hc.AddKey(kTab);
    hc.AddText(c.typed);
    hc.AddKey(kEnter);  // reprinted also when left with Enter
    DrawCardTemplate(hc.screen(), true);
    EditCard(date_editor, card);
    EXPECT_EQ(card.Date(c.field), c.stored);
    const FieldPlace& p = FieldTable[static_cast<size_t>(c.field)];
    EXPECT_EQ(hc.screen().Text(p.row, p.col, static_cast<int>(c.shown.size())), c.shown);
  }
}

TEST_F(EditCardTest, InsertModeChosenInOneFieldHoldsInTheNext) {
  CardRecord card = kSmith;
  con.AddKey(Key::Ext(keys::kIns));
  con.AddKey(kTab);
  con.AddKey(kTab);
  con.AddKey(Key::Ext(keys::kHome));
  con.AddText("X");
  con.AddKey(kEnter);
  Edit(card);
  EXPECT_EQ(editor.insert_mode(), -1);
  EXPECT_EQ(TrimRight(card.Text(kLastName)), "XSMITH");
}

}  // namespace
}  // namespace orvan::test
