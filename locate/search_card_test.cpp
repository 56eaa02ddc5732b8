/*
 * Checks the order in which ScanCards visits the cards and when it gives up. Each case builds a
 * table whose cards are named HIT or MISS, searches it for HIT from a given current card and
 * compares the number returned, 0 standing for no match.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cards/testing/card_fixtures.h"
#include "locate/locate.h"

namespace orvan::test {
namespace {

// Cards 1..count, the ones in `matching` with the last name HIT.
CardTable CardsWithHits(int count, const std::set<int>& matching) {
  CardTable t = AllocateCards(count);
  // With a count of 0 slot 1 is still filled, because ScanCards tests that slot even then.
  for (int i = 1; i <= std::max(count, 1); ++i) t(i) = MakeCard({{kLastName, matching.count(i) ? "HIT" : "MISS"}});
  return t;
}

TEST(ScanCards, StartsAfterTheCurrentCardWrapsAndTestsItLast) {
  CardRecord criteria = CardRecord::Blank();
  criteria.SetText(kLastName, "HIT");
  const struct {
    const char* what;
    int count;
    std::set<int> matching;
    int16_t current;
    int16_t found;
  } cases[] = {
      {"next match after the current card", 5, {2, 4}, 2, 4},
      {"wraps round past the last card", 5, {2, 4}, 4, 2},
      {"from the last card to the first match", 5, {2, 4}, 5, 2},
      {"the current card only, found last", 5, {3}, 3, 3},
      {"every card a match: one card on", 5, {1, 2, 3, 4, 5}, 3, 4},
      {"every card a match, from the last: card 1", 5, {1, 2, 3, 4, 5}, 5, 1},
      {"no match", 5, {}, 3, 0},
      {"one card, a match", 1, {1}, 1, 1},
      {"one card, no match", 1, {}, 1, 0},
      {"no cards: slot 1 is tested once", 0, {1}, 1, 1},
      {"no cards, no match", 0, {}, 1, 0},
      {"a current card beyond the count still ends", 3, {}, 7, 0},
      {"a current card beyond the count finds from card 1", 3, {2}, 7, 2},
  };
  for (const auto& c : cases) {
    const CardTable t = CardsWithHits(c.count, c.matching);
    // In the second case, 5 cards with hits at 2 and 4 and current card 4, the scan tests 5, 1 and
    // 2 and returns 2.
    EXPECT_EQ(ScanCards(t, criteria, c.current, static_cast<int16_t>(c.count)), c.found) << c.what;
  }
}

}  // namespace
}  // namespace orvan::test
