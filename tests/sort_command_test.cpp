#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/testing/key_lists.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

const Key kEnter = Key::Char(keys::kEnter);

std::vector<CardRecord> FourCards() {
  return {
      MakeCard({{kHomePhone, "555-300-0000"}, {kLastName, "CARR"}, {kHomeCity, "BERN"}}),
      MakeCard({{kHomePhone, "555-100-0000"}, {kLastName, "DAHL"}, {kHomeCity, "AARAU"}}),
      MakeCard({{kHomePhone, "555-400-0000"}, {kLastName, "ABEL"}, {kHomeCity, "CHUR"}}),
      MakeCard({{kHomePhone, "555-200-0000"}, {kLastName, "BOHR"}, {kHomeCity, "DAVOS"}}),
  };
}

std::vector<std::string> Column(Program& p, int field) {
  std::vector<std::string> out;
  for (int i = 1; i <= p.deck.CardCount(); ++i) out.emplace_back(p.deck.Card(i).Text(field));
  return out;
}

TEST(SortCommand, ShowsThePromptAndPicksOnTheCurrentCard) {
  Session s(FourCards());
  AddStartKeys(s.con);
  s.con.AddKey(Key::Ext(keys::kDown));
  s.con.AddText("s");
  // Only the sounds of the command itself: forget those of start-up.
  s.con.on_wait = [&] {
    if (s.con.KeysLeft() == 1) s.con.ClearSounds();
  };
  ASSERT_FALSE(s.Run());  // waiting in the picker
  const Screen& sc = s.screen();
  EXPECT_TRUE(ShowsAt(sc, 1, 28, "ORVAN MODE:  SORT A FIELD", {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 8, "*", {31, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 73, "*", {31, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 2, "      ", {7, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 10, "USE YOUR TAB KEY TO REACH THE FIELD TO SORT - THEN PRESS ENTER", {7, 0}));
  EXPECT_TRUE(ShowsAt(sc, 10, 13, "DAHL"));  // the card current when S was pressed
  EXPECT_EQ(sc.Cursor().row, 7);
  EXPECT_EQ(sc.Cursor().col, 11);
  EXPECT_TRUE(sc.Cursor().visible);
  EXPECT_EQ(s.con.ChirpCount(), 1);
  EXPECT_EQ(s.con.sounds().size(), 1u);
}

TEST(SortCommand, EnterAtOnceSortsByHomePhoneAndShowsCardOne) {
  Session s(FourCards());
  AddStartKeys(s.con);
  s.con.AddKey(Key::Ext(keys::kDown));
  s.con.AddKey(Key::Ext(keys::kDown));
  s.con.AddText("S\r");
  ASSERT_FALSE(s.Run());
  Program& p = s.program();
  EXPECT_EQ(Column(p, kLastName),
            (std::vector<std::string>{"DAHL            ", "BOHR            ", "CARR            ", "ABEL            "}));
  EXPECT_EQ(p.deck.CurrentCard(), 1);
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, "DAHL"));
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 1, std::string(80, ' ')));
  EXPECT_TRUE(ShowsAt(s.screen(), 3, 3, "TO SELECT A CARD:"));
  EXPECT_EQ(s.con.WarbleCount(), 0);
}

TEST(SortCommand, WithNoCardsNothingMovesAndCardOneIsCurrent) {
  Session s;
  AddStartKeys(s.con);
  s.con.AddText("S\t\t\r");
  ASSERT_FALSE(s.Run());
  Program& p = s.program();
  EXPECT_EQ(p.deck.CardCount(), 0);
  EXPECT_EQ(p.deck.CurrentCard(), 1);
  EXPECT_EQ(p.deck.Card(1).RecNo(), 1);  // the seed record is still in slot 1
}

TEST(SortCommand, ExitWritesTheSortedOrderWithTheRecordNumbersKept) {
  Session s(FourCards());
  AddStartKeys(s.con);
  s.con.AddText("S");
  AddKeys(s.con, Then(Tabs(9), {kEnter}));  // home city
  s.con.AddKey(Key::Char(keys::kEsc));
  s.con.AddText(" ");  // the farewell screen
  ASSERT_EQ(s.Run(), 0);
  std::vector<std::string> cities;
  std::vector<int> recnos;
  for (const CardRecord& c : RecordsOf(s.dir.Read("DBASE-01.REC"))) {
    cities.emplace_back(c.Text(kHomeCity).substr(0, 5));
    recnos.push_back(c.RecNo());
  }
  EXPECT_EQ(cities, (std::vector<std::string>{"AARAU", "BERN ", "CHUR ", "DAVOS"}));
  EXPECT_EQ(recnos, (std::vector<int>{2, 1, 3, 4}));
}

// The card file keeps its old order until the exit rewrite, so a card
// written after a sort has to go to the record it came from.
TEST(SortCommand, CardWrittenAfterASortGoesToItsOwnRecord) {
  const std::vector<CardRecord> cards = FourCards();
  Session s(cards);
  AddStartKeys(s.con);
  s.con.AddText("S\t\t\r");  // by last name: ABEL, loaded from record 3, is card 1
  // E on card 1: TAB to the home city (field 9), type ZUG, Enter.
  s.con.AddText("E\t\t\t\t\t\t\t\t\tZUG\r");
  ASSERT_FALSE(s.Run());
  Program& p = s.program();
  ASSERT_EQ(p.deck.Card(1).Text(kLastName).substr(0, 4), "ABEL");
  EXPECT_EQ(p.deck.Card(1).RecNo(), 3);
  std::vector<CardRecord> on_disk = RecordsOf(s.dir.Read("DBASE-01.REC"));
  ASSERT_EQ(on_disk.size(), 4u);
  EXPECT_EQ(on_disk[2].Text(kHomeCity).substr(0, 4), "ZUG ");
  EXPECT_EQ(on_disk[0].Text(kLastName).substr(0, 4), "CARR");  // record 1 untouched
  EXPECT_EQ(on_disk[0].Text(kHomeCity).substr(0, 4), "BERN");
}

}  // namespace
}  // namespace orvan::test
