/*
 * Checks the print texts mostly as whole strings, so one blank too many or too few fails like a
 * wrong word. Except for the TabToColumn test, a card goes through PrepareValues and the result
 * into the function under test. The expected padding is counted out by hand, and several cases sit
 * on a limit: 24 and 25 columns for the menu name, 29 and 30 for the listing's name part.
 */
#include "print/print_lines.h"

#include <gtest/gtest.h>

#include "print/testing/print_cards.h"

namespace orvan::test {
namespace {

TEST(MenuName, ShortensTheFirstNameFromTwentyFiveColumns) {
  struct Case {
    int n;
    const char* first;
    const char* initial;
    const char* last;
    const char* menu;
  };
  // Rows with and without an initial straddle the limit: 24 keeps the full name, 25 shortens it.
  // Without an initial, the single letter gets no full stop.
  const Case cases[] = {
      {13, "JOHN", "Q", "SMITH", "JOHN Q. SMITH"},
      {12, "JOHN", "", "SMITH", "JOHN SMITH"},
      {24, "ABCDEFGHIJ", "Q", "KLMNOPQRST", "ABCDEFGHIJ Q. KLMNOPQRST"},
      {24, "ABCDEFGHIJ", "", "KLMNOPQRSTU", "ABCDEFGHIJ KLMNOPQRSTU"},
      {25, "ABCDEFGHIJ", "Q", "KLMNOPQRSTU", "A. Q. KLMNOPQRSTU"},
      {25, "ABCDEFGHIJ", "", "KLMNOPQRSTUV", "A KLMNOPQRSTUV"},
      {29, "CHRISTOPHE", "A", "WASHINGTONSMITH", "C. A. WASHINGTONSMITH"},
      {29, "CHRISTOPHER", "", "WASHINGTONSMITH", "C WASHINGTONSMITH"},
      {30, "CHRISTOPHER", "A", "WASHINGTONSMITH", "C. A. WASHINGTONSMITH"},
      {30, "CHRISTOPHERS", "", "WASHINGTONSMITH", "C WASHINGTONSMITH"},
  };
  for (const Case& c : cases) {
    // Stored with blanks around them: the rule counts the trimmed values.
    CardRecord card = MakeCard({{kFirstName, std::string(" ") + c.first},
                                {kMiddleInitial, c.initial},
                                {kLastName, std::string(" ") + c.last}});
    PrintValues v = PrepareValues(card);
    // Checks n against the prepared values first, so a miscounted row or an untrimmed blank stops
    // the test here and cannot pass as a different case.
    ASSERT_EQ(v.initial.size() + v.first.size() + v.last.size() + 3, static_cast<size_t>(c.n))
        << c.first << " " << c.last;
    EXPECT_EQ(MenuName(v), c.menu) << "n = " << c.n;
    // The label never shortens the name.
    std::string full = std::string(c.first) + " " + (*c.initial ? std::string(c.initial) + ". " : "") + c.last;
    EXPECT_EQ(LabelName(v), full) << "n = " << c.n;
  }
}

TEST(LabelLines, HomeAndWorkLabelsAtMarginFive) {
  CardRecord card = JohnSmith();
  PrintValues v = PrepareValues(card);
  // 12 MAIN ST has 10 characters, and 10 + 43 make the 53 of the address. The last three strings
  // are wholly empty: a margin on them would fail the comparison.
  const std::vector<std::string> home = {Blanks(5) + "JOHN Q. SMITH",
                                         Blanks(5) + "12 MAIN ST" + Blanks(43),  // the address at its full 53 columns
                                         Blanks(5) + "SPRINGFIELD, IL 62701",   "", "", ""};
  EXPECT_EQ(LabelLines(card, v, false, 5), home);
  const std::vector<std::string> work = {
      Blanks(5) + "JOHN Q. SMITH", Blanks(5) + "1 PLAZA" + Blanks(46), Blanks(5) + "CHICAGO, IL 60601", "", "", ""};
  EXPECT_EQ(LabelLines(card, v, true, 5), work);
}

TEST(LabelLines, EmptyCityAndInitialAndLongName) {
  CardRecord card = MakeCard({{kFirstName, "CHRISTOPHER"}, {kLastName, "WASHINGTONSMITH"}});
  PrintValues v = PrepareValues(card);
  std::vector<std::string> lines = LabelLines(card, v, false, 1);
  // Ends the test on a wrong count, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " CHRISTOPHER WASHINGTONSMITH");
  EXPECT_EQ(lines[1], Blanks(1 + 53));
  // The state and ZIP as stored: blank, at their widths.
  EXPECT_EQ(lines[2], " ,   " + Blanks(1) + Blanks(5));
}

TEST(LabelLines, HandEditedMarginsPrintZeroToTenBlanks) {
  CardRecord card = JohnSmith();
  PrintValues v = PrepareValues(card);
  // -32768 and 32767 are the ends of int16_t, so the clamp is tried at the extremes as well as
  // just outside its range.
  for (int16_t m : {int16_t{-3}, int16_t{0}, int16_t{-32768}})
    EXPECT_EQ(LabelLines(card, v, false, m)[0], "JOHN Q. SMITH") << m;
  for (int16_t m : {int16_t{11}, int16_t{32767}})
    EXPECT_EQ(LabelLines(card, v, false, m)[0], Blanks(10) + "JOHN Q. SMITH") << m;
}

TEST(ListingLines, NamePartThenPhonesAtTheirColumns) {
  PrintValues v = PrepareValues(JohnSmith());
  // "SMITH, JOHN Q" is 13 columns: H = at 5 + 30, W = at 5 + 50.
  std::vector<std::string> expected = {
      Blanks(5) + "SMITH, JOHN Q" + Blanks(16) + "H = 555-1234" + Blanks(8) + "W = 555-9876", ""};
  EXPECT_EQ(ListingLines(v, 5), expected);
  // Here find counts from 0 while tab columns count from 1: index 34 is column 35, and index 54 is
  // column 55.
  EXPECT_EQ(expected[0].find("H = "), 34u);
  EXPECT_EQ(expected[0].find("W = "), 54u);
}

TEST(ListingLines, EmptyPhonesAndInitialKeepTheirPlaces) {
  PrintValues v = PrepareValues(MakeCard({{kFirstName, "JOHN"}, {kLastName, "SMITH"}}));
  // The blank after the first name stays when there is no initial.
  std::vector<std::string> expected = {
      Blanks(1) + "SMITH, JOHN " + Blanks(17) + "H = NONE  LISTED" + Blanks(4) + "W = NONE  LISTED", ""};
  // 1 + 12 + 17 = 30 characters come before H, which puts it in column 31. Its text is 16 wide,
  // and 4 more blanks bring W to column 51.
  EXPECT_EQ(ListingLines(v, 1), expected);
}

TEST(ListingLines, ANamePartPastTwentyNineColumnsPutsThePhonesOnTheirOwnLine) {
  // "ABCDEFGHIJKLMNOP, ABCDEFGHI Q" is 29 columns: at margin 10 it ends in
  // column 39 and H = follows directly in column 40.
  PrintValues v29 = PrepareValues(MakeCard({{kFirstName, "ABCDEFGHI"},
                                            {kMiddleInitial, "Q"},
                                            {kLastName, "ABCDEFGHIJKLMNOP"},
                                            {kHomePhone, "555-1234"},
                                            {kWorkPhone, "555-9876"}}));
  std::vector<std::string> one_line = {
      Blanks(10) + "ABCDEFGHIJKLMNOP, ABCDEFGHI Q" + "H = 555-1234" + Blanks(8) + "W = 555-9876", ""};
  EXPECT_EQ(ListingLines(v29, 10), one_line);

  // One column more: the name line ends, and the phones start in column 40
  // of the next line.
  PrintValues v30 = PrepareValues(MakeCard({{kFirstName, "ABCDEFGHIJ"},
                                            {kMiddleInitial, "Q"},
                                            {kLastName, "ABCDEFGHIJKLMNOP"},
                                            {kHomePhone, "555-1234"},
                                            {kWorkPhone, "555-9876"}}));
  std::vector<std::string> two_lines = {Blanks(10) + "ABCDEFGHIJKLMNOP, ABCDEFGHIJ Q",
                                        Blanks(39) + "H = 555-1234" + Blanks(8) + "W = 555-9876", ""};
  // Margin and name make 10 + 30 = 40 characters, one more than fit before column 40, so a new
  // line starts. W stays on that line, since 39 + 12 = 51 is still short of 59.
  EXPECT_EQ(ListingLines(v30, 10), two_lines);
}

TEST(TabToColumn, PadsOrStartsANewLine) {
  std::vector<std::string> lines{"abc"};
  TabToColumn(lines, 4);  // already at column 4: nothing to pad
  EXPECT_EQ(lines, std::vector<std::string>{"abc"});
  TabToColumn(lines, 6);
  EXPECT_EQ(lines, std::vector<std::string>{"abc  "});
  lines.back() += "x";
  TabToColumn(lines, 3);  // past column 2: a new line of two blanks
  EXPECT_EQ(lines, (std::vector<std::string>{"abc  x", "  "}));
}

}  // namespace
}  // namespace orvan::test
