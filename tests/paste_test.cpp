// Pastes from a terminal that marks them (bracketed paste): never taken for
// command keys. Where the program waits for a command or a menu choice a
// paste is refused with one warble and changes nothing; in a field it is
// typed, as keys are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "text/text_format.h"

namespace orvan::test {
namespace {

constexpr const char* kPasted = "Daily\r\nplease call back DELAY\r\nYES\r\n";

std::string ScreenText(const Screen& s) {
  std::string all;
  for (int r = 1; r <= kRows; ++r) all += s.RowText(r) + "\n";
  return all;
}

std::vector<CardRecord> TwoCards() {
  return {MakeCard({{kHomePhone, "212-555-0100"}, {kLastName, "SMITH"}}), MakeCard({{kLastName, "JONES"}})};
}

TEST(Paste, WhereTheProgramWaitsForACommandOrAChoiceItIsRefusedWithOneWarble) {
  struct Case {
    const char* where;
    std::string before;  // the keys that lead there
    std::string after;   // the keys that leave
    int warbles;
  };
  const Case cases[] = {
      {"start-up choice", " ", "S ", 1},
      {"card screen", " S ", "", 1},
      {"delete question (other keys pass unheard)", " S D", "N", 1},
      {"print menu", " S P", "E", 1},
      {"telephone: number menu", " S T", "\x1b", 1},
      {"telephone: call type", " S TH", "\x1b", 1},
      {"modem set-up: port", " S TS", "\x1b\x1b", 1},
      {"sort: field choice (other keys pass unheard)", " S S", "\t\t\r", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Session s(TwoCards());
    const std::string cards = s.dir.Read("DBASE-01.REC");
    s.con.AddText(c.before);
    s.con.AddPaste(kPasted);
    s.con.AddText(c.after);
    std::string at_paste, after_paste;
    int warbles = -1;
    const size_t left_at_paste = c.after.size() + 1;
    s.con.on_wait = [&] {
      if (s.con.KeysLeft() == left_at_paste) {
        at_paste = ScreenText(s.screen());
        warbles = s.con.WarbleCount();
      } else if (s.con.KeysLeft() == left_at_paste - 1) {
        after_paste = ScreenText(s.screen());
        warbles = s.con.WarbleCount() - warbles;
      }
    };
    ASSERT_EQ(s.Run(), std::nullopt);
    EXPECT_EQ(warbles, c.warbles);
    EXPECT_EQ(after_paste, at_paste) << "the paste changed the screen";
    EXPECT_EQ(s.program().deck.CardCount(), 2);
    EXPECT_EQ(s.dir.Read("DBASE-01.REC"), cards);
    EXPECT_EQ(s.printer.output, "");
    EXPECT_TRUE(s.serial.opened.empty());
    EXPECT_TRUE(ShowsAt(s.screen(), 3, 3, "TO SELECT A CARD:")) << "the keys after the paste did not lead back";
  }
}

TEST(Paste, InAFieldItIsTypedAsKeysAre) {
  struct Case {
    const char* what;
    int field;          // the last name, or the home phone
    std::string typed;  // keys typed into the field before the paste
    std::string pasted;
    std::string stored;  // after Enter
    int beeps;
  };
  const Case cases[] = {
      {"replaces the field, as the first key does", kLastName, "", "O'Brien\r\n", "O'Brien", 0},
      {"goes in at the cursor", kLastName, "Mc", "Donald", "McDonald", 0},
      {"line breaks and tabs are blanks", kLastName, "", "Van\r\nder\tBerg\n", "Van der Berg", 0},
      {"control characters and ESC are left out", kLastName, "", std::string("A\x01\x1b[2~\x7f") + "B", "A[2~B", 0},
      {"what does not fit is left out, with one beep", kLastName, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP",
       1},
      {"ten digits take the phone number's hyphens", kHomePhone, "", "6175550142", "617-555-0142", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(TwoCards());
    AddStartKeys(s.con);
    s.con.AddText(c.field == kLastName ? "E\t\t" : "E");
    s.con.AddText(c.typed);
    s.con.AddPaste(c.pasted);
    s.con.AddText("\r");  // the card is still being edited: Enter ends it
    ASSERT_EQ(s.Run(), std::nullopt);
    EXPECT_EQ(TrimRight(s.program().deck.Card(1).Text(c.field)), c.stored);
    EXPECT_EQ(TrimRight(RecordsOf(s.dir.Read("DBASE-01.REC"))[0].Text(c.field)), c.stored);
    EXPECT_EQ(s.con.BeepCount(), c.beeps);
    EXPECT_EQ(s.con.WarbleCount(), 0);
    EXPECT_TRUE(ShowsAt(s.screen(), 3, 3, "TO SELECT A CARD:"));
  }
}

TEST(Paste, InAnEntryLineItIsTypedAsKeysAre) {
  Session s(TwoCards());
  AddStartKeys(s.con);
  s.con.AddText("PR");
  s.con.AddPaste("7\r\n");
  s.con.AddText("\rE");
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.dir.Read("L-MARGIN.DAT"), " 7 \r\n");
}

}  // namespace
}  // namespace orvan::test
