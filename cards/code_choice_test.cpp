#include "cards/code_choice.h"

#include <gtest/gtest.h>

#include "cards/testing/card_fixtures.h"

namespace orvan {
namespace {

// Each list against the code a card holds, as stored in the record.
TEST(CodeChoice, ChoosesTheCodesOfTheListIgnoringCase) {
  struct Case {
    const char* list;
    const char* stored;  // the card's code field
    bool chosen;
  } cases[] = {
      {"XMAS", "XMAS", true},
      {"xmas", "XMAS", true},
      {"XMAS", "xMaS", true},
      {"XMAS,HOLID", "Holid", true},
      {"XMAS , HOLID", "HOLID", true},
      {" HOLID,XMAS ", "XMAS ", true},
      {"XMAS,HOLID", "FRND", false},
      {"XMAS", "XMA", false},  // whole codes, not a beginning
      {"XMA", "XMAS", false},
      {"XMAS", " XMAS", true},                    // a blank shows as nothing at either end
      {"\xC3\xA9T\xC3\xA9", "\x82T\x82", true},   // "été" in code page 437
      {"\xC3\x89T\xC3\x89", "\x82T\x82", false},  // only a to z change case
  };
  for (const Case& c : cases) {
    const CodeChoice choice(c.list);
    EXPECT_EQ(choice.Chooses(test::MakeCard({{kCode, c.stored}})), c.chosen) << c.list << " / " << c.stored;
  }
  EXPECT_FALSE(CodeChoice("XMAS").Chooses(test::MakeCard({{kLastName, "Smith"}})));
}

TEST(CodeChoice, RefusesAListThatChoosesNothing) {
  for (const char* list : {"", "  ", "XMAS,", ",XMAS", "XMAS,,HOLID", "XMAS, ,HOLID", "HOLIDAY"})
    EXPECT_THROW(CodeChoice{list}, CodeChoiceError) << list;
  try {
    const CodeChoice taken("XMAS,Holiday");
    FAIL() << taken.text();
  } catch (const CodeChoiceError& e) {
    EXPECT_STREQ(e.what(), "Holiday: a look-up code has at most 5 characters");
  }
}

// An import's --only also names a first category, longer than a code.
TEST(CodeChoice, NamesLongerThanACodeWhenAsked) {
  const CodeChoice choice("FRND, Holiday Cards", true);
  EXPECT_TRUE(choice.ChoosesName("holiday cards"));
  EXPECT_TRUE(choice.ChoosesName(" Holiday Cards "));
  EXPECT_TRUE(choice.ChoosesName("frnd"));
  EXPECT_FALSE(choice.ChoosesName("Holiday"));
  EXPECT_FALSE(choice.Chooses(test::MakeCard({{kCode, "Holid"}})));
  EXPECT_EQ(choice.text(), "FRND, Holiday Cards");
}

}  // namespace
}  // namespace orvan
