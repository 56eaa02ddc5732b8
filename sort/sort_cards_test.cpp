/*
 * Checks SortCards by the RecNos it leaves in the slots. TableOf numbers the cards by starting
 * slot, and RecNosOf reads the numbers back after the sort, so the order of equal keys shows as
 * well. Other tests cover whole-record moves, spare slots, tiny counts and a larger table with
 * duplicate keys.
 */
#include "sort/sort_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cards/testing/card_fixtures.h"

namespace orvan::test {
namespace {

// Cards in a table of their own, slot i holding RecNo i, so the order after
// the sort reads as the list of RecNos.
CardTable TableOf(const std::vector<CardRecord>& cards) {
  CardTable t = AllocateCards(static_cast<int>(cards.size()));
  for (size_t i = 0; i < cards.size(); ++i) {
    t(static_cast<int>(i) + 1) = cards[i];
    // The number is set after the copy, because the copy overwrites the whole record, RecNo
    // included.
    t(static_cast<int>(i) + 1).SetRecNo(static_cast<int16_t>(i + 1));
  }
  return t;
}

std::vector<int> RecNosOf(const CardTable& t, int count) {
  std::vector<int> out;
  for (int i = 1; i <= count; ++i) out.push_back(t(i).RecNo());
  return out;
}

CardRecord Last(std::string_view name) { return MakeCard({{kLastName, name}}); }
CardRecord Born(int16_t m, int16_t d, int16_t y) { return MakeCard({}, m, d, y); }

struct SortCase {
  const char* what;
  int field;
  std::vector<CardRecord> cards;
  std::vector<int> order;  // RecNos after the sort
};

// The exact order matters, even among equal keys. For B, B, A, C the first gap is 2: slot 1 (B) is
// exchanged with slot 3 (A), giving 3, 2, 1, 4. At gap 1 the two Bs compare equal and stay, so
// card 2 ends ahead of card 1.
TEST(SortCards, GivesTheOrderOfItsProcedure) {
  // The two texts differ only at their 53rd character, so a comparison that stops earlier would
  // find them equal and leave them unsorted.
  const std::string info_a = std::string(52, 'X') + "A";
  const std::string info_b = std::string(52, 'X') + "B";
  const SortCase cases[] = {
      {"two cards B, A", kLastName, {Last("B"), Last("A")}, {2, 1}},
      {"equal keys end reversed by the exchange at gap 2",
       kLastName,
       {Last("B"), Last("B"), Last("A"), Last("C")},
       {3, 2, 1, 4}},
      {"bytes without case folding; blank before letters",
       kLastName,
       {Last("smith"), Last("ZORN"), Last(""), Last("Smith"), Last("SMITH")},
       {3, 5, 4, 2, 1}},
      {"a shorter value before a longer one that begins with it", kLastName, {Last("SMITHSON"), Last("SMITH")}, {2, 1}},
      {"code page 437 letters above 127 after all ASCII letters",
       kLastName,
       {Last("\xE1"
             "a"),
        Last("zed"),
        Last("\x81"
             "ber"),
        Last("Zed")},
       {4, 2, 3, 1}},
      {"birth month alone, no date first",
       kBirthMonth,
       {Born(12, 1, 1), Born(0, 0, 0), Born(3, 28, 90), Born(1, 31, 99)},
       {2, 4, 3, 1}},
      {"date parts as signed 16-bit numbers, not as bytes",
       kBirthYear,
       {Born(1, 1, 256), Born(1, 1, -1), Born(1, 1, 2)},
       {2, 3, 1}},
      {"text compared over the full width",
       kInformation,
       {MakeCard({{kInformation, info_b}}), MakeCard({{kInformation, info_a}})},
       {2, 1}},
  };
  for (const SortCase& c : cases) {
    CardTable t = TableOf(c.cards);
    const auto n = static_cast<int16_t>(c.cards.size());
    SortCards(t, static_cast<int16_t>(c.field), n);
    EXPECT_EQ(RecNosOf(t, n), c.order) << c.what;
  }
}

TEST(SortCards, MovesWholeRecordsAndLeavesSpareSlotsAlone) {
  CardTable t = TableOf({MakeCard({{kLastName, "ZORN"}, {kHomeCity, "OSLO"}}, 5, 6, 70),
                         MakeCard({{kLastName, "ABEL"}, {kCode, "X1"}}, 1, 2, 3)});
  // Copies, not references: the slots themselves change during the sort.
  const CardRecord first = t(1), second = t(2);
  // AAAA sorts ahead of both names, so a sort that ran past card_count would move it.
  t(3) = Last("AAAA");  // a spare slot above the cards in use
  const CardRecord spare = t(3);
  SortCards(t, kLastName, 2);
  EXPECT_EQ(t(1), second);  // every byte, RecNo included
  EXPECT_EQ(t(2), first);
  EXPECT_EQ(t(3), spare);
}

TEST(SortCards, NoOrOneCardMovesNothing) {
  // The names start out of order, so an exchange at either count would show.
  CardTable t = TableOf({Last("ZORN"), Last("ABEL")});
  const CardRecord a = t(1), b = t(2);
  for (int16_t count : {int16_t{0}, int16_t{1}}) {
    SortCards(t, kLastName, count);
    EXPECT_EQ(t(1), a) << count << " cards";
    EXPECT_EQ(t(2), b) << count << " cards";
  }
}

// Forty cards with keys in a scrambled order, duplicates included: every
// gap from 20 down to 1 is worked.
TEST(SortCards, FortyCardsEndAscendingWithEveryCardKept) {
  std::vector<CardRecord> cards;
  for (int i = 0; i < 40; ++i) {
    // The keys repeat after 23 cards, so cards 24 to 40 duplicate earlier ones. For i = 0, k is 5,
    // which gives last name F, home city u and month 5; for i = 1, k is 22, which gives W, z and
    // 9.
    const int k = (i * 17 + 5) % 23;
    cards.push_back(MakeCard({{kLastName, std::string(1, static_cast<char>('A' + k))},
                              {kHomeCity, std::string(1, static_cast<char>('z' - k % 11))}},
                             static_cast<int16_t>(k % 13), 1, 1));
  }
  for (int field : {kLastName, kHomeCity, kBirthMonth}) {
    // A fresh table for each field, so no sort starts from the order the previous one left.
    CardTable t = TableOf(cards);
    SortCards(t, static_cast<int16_t>(field), 40);
    std::vector<int> recnos = RecNosOf(t, 40);
    // Asking that no card is greater than its neighbour lets equal keys stand side by side in
    // either order.
    for (int i = 1; i < 40; ++i) EXPECT_FALSE(KeyGreater(t(i), t(i + 1), field)) << "field " << field << ", card " << i;
    // Sorted, the RecNos must read 1 to 40, which shows that no card was lost or doubled.
    std::sort(recnos.begin(), recnos.end());
    for (int i = 0; i < 40; ++i) EXPECT_EQ(recnos[static_cast<size_t>(i)], i + 1);
  }
}

}  // namespace
}  // namespace orvan::test
