/*
 * Pins down the match rule at two levels: a table of text pairs for FieldMatches, then a whole
 * card for CardMatches, with the criteria filled in one field at a time.
 */
#include <gtest/gtest.h>

#include <string>

#include "cards/testing/card_fixtures.h"
#include "locate/locate.h"

namespace orvan::test {
namespace {

// The row with zero bytes gives its length, 7, because a string built from the bare literal would
// end at the first zero byte and the row would test plain SMITH.
TEST(FieldMatches, WholeFieldIgnoringCaseAndTrailingBlanks) {
  const struct {
    std::string criterion;
    std::string value;
    bool match;
  } cases[] = {
      {"", "ANYTHING", true},
      {"     ", "ANYTHING", true},
      {"SMITH", "SMITH           ", true},
      {"smith", "Smith", true},
      {"Smith", "SMITH", true},
      {"SMITH   ", "smith", true},
      {" smith", "Smith", false},  // a leading blank stays
      {" smith", " SMITH", true},
      {"SMITH", "SMITHSON", false},  // never a prefix match
      {"SMITHSON", "SMITH", false},
      {"SMITH", "", false},
      {"SMITH", std::string("SMITH\0\0", 7), false},  // only code 32 is a trailing blank
      {"\x81", "\x9A", false},                        // u-umlaut and U-umlaut: only a to z fold
      {"\x81", "\x81", true},
      {"o'neil", "O'NEIL", true},
      {"{", "[", false},  // the codes just above z are not letters
  };
  for (const auto& c : cases)
    EXPECT_EQ(FieldMatches(c.criterion, c.value), c.match) << '"' << c.criterion << "\" against \"" << c.value << '"';
}

TEST(CardMatches, EverySearchFieldMustMatchAndNoOtherCounts) {
  const CardRecord card = MakeCard({{kLastName, "SMITH"},
                                    {kFirstName, "ANN"},
                                    {kHomeCity, "OSLO"},
                                    {kHomeState, "NY"},
                                    {kWorkCity, "BERN"},
                                    {kWorkState, "CA"},
                                    {kCode, "K1"},
                                    {kHomePhone, "555-111-2222"}});
  // Blank criteria match any card, so what is set from here on is the only possible cause of a
  // mismatch.
  CardRecord criteria = CardRecord::Blank();
  criteria.SetText(kHomePhone, "999-999-9999");  // not a search field
  criteria.SetText(kInformation, "NOT THIS");
  // The phone number differs from the card's, yet the card matches, as CardMatches does not look
  // at that field.
  EXPECT_TRUE(CardMatches(card, criteria));
  const struct {
    int field;
    const char* right;
    const char* wrong;
  } fields[] = {
      {kLastName, "smith", "JONES"}, {kFirstName, "ann", "BOB"}, {kHomeCity, "oslo", "ROME"}, {kHomeState, "ny", "NJ"},
      {kWorkCity, "bern", "BONN"},   {kWorkState, "ca", "CO"},   {kCode, "k1", "K2"},
  };
  for (const auto& f : fields) {
    // The other criteria are still blank or already right, so a refusal here can come only from
    // this field.
    criteria.SetText(f.field, f.wrong);
    EXPECT_FALSE(CardMatches(card, criteria)) << f.wrong;
    // The right value stays in place for the following rounds; after the last one all seven
    // criteria are filled and must match together.
    criteria.SetText(f.field, f.right);
    EXPECT_TRUE(CardMatches(card, criteria)) << f.right;
  }
}

}  // namespace
}  // namespace orvan::test
