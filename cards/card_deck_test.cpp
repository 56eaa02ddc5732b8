/*
 * Checks the deck's moves, deletion, record numbers and fullness on decks built in memory, so no
 * card file is touched. DeckOf gives each card a name and a record number equal to its starting
 * slot, which lets a test tell afterwards which card ended up where. The record count that Add
 * normally learns from the card file is supplied by each test.
 */
#include "cards/card_deck.h"

#include <gtest/gtest.h>

#include <string>

namespace orvan {
namespace {

CardDeck DeckOf(int card_count) {
  CardTable table = AllocateCards(card_count);
  for (int i = 1; i <= card_count; ++i) {
    table(i).SetText(kLastName, "CARD" + std::to_string(i));
    table(i).SetRecNo(static_cast<int16_t>(i));
  }
  return CardDeck(std::move(table), card_count);
}

// Six characters take in "CARD", one digit and the blank that pads the field, hence the "CARD1 "
// expected below.
std::string NameAt(const CardDeck& d, int slot) { return std::string(d.Card(slot).Text(kLastName).substr(0, 6)); }

TEST(CardDeck, BrowseMoves) {
  enum Move { kBy, kFirst, kLast };
  // One wrap is tried first, then the end is forced: with 25 cards, 3 - 10 = -7 becomes 18. With 5
  // cards, 3 + 10 = 13 wraps to 8, still too high, and ends on 5.
  struct Case {
    int cards, from;
    Move move;
    int step, to;
  } cases[] = {
      {25, 1, kBy, -1, 25},  {25, 25, kBy, +1, 1},  {25, 20, kBy, -10, 10}, {25, 3, kBy, +10, 13},
      {25, 3, kBy, -10, 18}, {25, 20, kBy, +10, 5}, {12, 12, kBy, +10, 10}, {5, 3, kBy, +10, 5},
      {5, 3, kBy, -10, 1},   {5, 1, kBy, +10, 5},   {0, 1, kBy, -1, 1},     {0, 1, kBy, +1, 1},
      {0, 1, kBy, +10, 1},   {0, 1, kLast, 0, 1},   {0, 1, kFirst, 0, 1},   {7, 4, kLast, 0, 7},
      {7, 4, kFirst, 0, 1},  {1, 1, kBy, +1, 1},
  };
  for (const Case& c : cases) {
    CardDeck d = DeckOf(c.cards);
    d.SetCurrentCard(static_cast<int16_t>(c.from));
    if (c.move == kBy) d.MoveBy(c.step);
    if (c.move == kFirst) d.MoveToFirst();
    if (c.move == kLast) d.MoveToLast();
    EXPECT_EQ(d.CurrentCard(), c.to) << c.cards << " cards, from " << c.from << " by " << c.step;
  }
}

TEST(CardDeck, EveryMoveEndsInRange) {
  // Counts below 10 matter most here: a step of 10 can overshoot them even after one wrap.
  for (int n = 0; n <= 12; ++n)
    for (int cur = 1; cur <= std::max(n, 1); ++cur)
      for (int step : {-10, -1, 1, 10}) {
        const int r = BringIntoRange(cur + step, n);
        EXPECT_GE(r, 1);
        EXPECT_LE(r, std::max(n, 1)) << n << " " << cur << " " << step;
      }
}

TEST(CardDeck, DeleteMovesTheRestDownAndParksTheCardPastThem) {
  CardDeck d = DeckOf(4);
  d.SetCurrentCard(2);
  // Two swaps, slots 2 and 3, then 3 and 4, carry the deleted card to slot 4.
  d.DeleteCurrent();
  EXPECT_EQ(d.CardCount(), 3);
  EXPECT_TRUE(d.CardDeleted());
  EXPECT_EQ(NameAt(d, 1), "CARD1 ");
  EXPECT_EQ(NameAt(d, 2), "CARD3 ");
  EXPECT_EQ(NameAt(d, 3), "CARD4 ");
  EXPECT_EQ(NameAt(d, 4), "CARD2 ");  // parked, with its record number
  EXPECT_EQ(d.Card(4).RecNo(), 2);
  EXPECT_EQ(d.CurrentCard(), 2);
}

TEST(CardDeck, RecordNumbersOfAddedCards) {
  // Before any deletion a card takes its slot's number.
  CardDeck fresh = DeckOf(3);
  EXPECT_EQ(fresh.Add(3), 4);
  EXPECT_EQ(fresh.Card(4).RecNo(), 4);
  EXPECT_EQ(fresh.CurrentCard(), 4);
  EXPECT_EQ(fresh.CardCount(), 4);
  EXPECT_EQ(fresh.Card(4), [] {
    CardRecord blank = CardRecord::Blank();
    blank.SetRecNo(4);
    return blank;
  }());

  // After one, slot 3 would reuse record 3, which card 4 (now in slot 3)
  // still owns: the new card goes past the file's end and every number in use.
  CardDeck d = DeckOf(4);
  d.SetCurrentCard(1);
  d.DeleteCurrent();
  // The file's count and the highest number in use are both 4, so the card gets 5; the next Add
  // sees 5 in both and gives 6.
  EXPECT_EQ(d.Add(4), 4);
  EXPECT_EQ(d.Card(4).RecNo(), 5);
  EXPECT_EQ(d.Add(5), 5);
  EXPECT_EQ(d.Card(5).RecNo(), 6);
  // A record number in use above the file's end counts too.
  CardDeck e = DeckOf(2);
  e.Card(2).SetRecNo(40);
  e.SetCurrentCard(1);
  // Card 40 moves down to slot 1, and 40 outweighs the 2 records in the file.
  e.DeleteCurrent();
  e.Add(2);
  EXPECT_EQ(e.Card(2).RecNo(), 41);
}

TEST(CardDeck, FullWhenNoSlotIsFreeOrTheFileWouldNotLoad) {
  CardDeck empty = DeckOf(0);  // 100 slots
  for (int i = 0; i < 100; ++i) {
    ASSERT_FALSE(empty.Full()) << i;
    empty.Add(i);
  }
  EXPECT_TRUE(empty.Full());

  // One card short of the limit, so a single Add reaches it.
  CardDeck d = DeckOf(kMaxLoadableCards - 1);
  EXPECT_EQ(kMaxLoadableCards, 126);
  EXPECT_FALSE(d.Full());
  d.Add(d.CardCount());
  EXPECT_TRUE(d.Full());  // 126 cards: slots are free, but 127 would not load
  EXPECT_LT(d.CardCount(), d.Cards().Slots());
}

}  // namespace
}  // namespace orvan
