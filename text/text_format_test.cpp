/*
 * Pins the exact results of the number and fixed-width text helpers, mostly through tables of
 * cases run in a loop. The number tests go both ways, from a value to padded text and from loose
 * text back to a value. The text tests cover case, trimming and filling, with zero bytes and the
 * neighbours of A to Z as edge cases.
 */
#include "text/text_format.h"

#include <gtest/gtest.h>

namespace orvan {
namespace {

TEST(NumberText, NumberFormAndLines) {
  EXPECT_EQ(NumberForm(7), " 7 ");
  EXPECT_EQ(NumberForm(0), " 0 ");
  EXPECT_EQ(NumberForm(-3), "-3 ");
  EXPECT_EQ(NumberLine(12), " 12 \r\n");
}

TEST(NumberText, Pictures) {
  // `printed` and `fitted` differ only for a number wider than its picture: 12345 in "#,###" is
  // printed in full behind a percent sign, but fitted as five asterisks, the picture's own width.
  // A minus sign takes a place too, so -10 overflows "##".
  struct Case {
    long value;
    const char* picture;
    const char* printed;
    const char* fitted;
  } cases[] = {
      {0, "#,###", "    0", "    0"},
      {126, "#,###", "  126", "  126"},
      {1234, "#,###", "1,234", "1,234"},
      {9999, "#,###", "9,999", "9,999"},
      {12345, "#,###", "%12,345", "*****"},
      {-5, "#,###", "   -5", "   -5"},
      {3, "##_-", " 3-", " 3-"},
      {-5, "##_-", "-5-", "-5-"},
      {0, "##", " 0", " 0"},
      {99, "##", "99", "99"},
      {100, "##", "%100", "**"},
      {-10, "##", "%-10", "**"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureNumber(c.value, c.picture), c.printed) << c.value << " " << c.picture;
    EXPECT_EQ(FitPictureNumber(c.value, c.picture), c.fitted) << c.value << " " << c.picture;
  }
}

// Reading stops at the first character that cannot continue the number, and text that starts with
// no number gives 0.
TEST(NumberText, ReadingANumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12}, {"  7 ", 7}, {"-5", -5}, {"+3", 3}, {".5", 0.5}, {"2.5x", 2.5},
      {"ab", 0},  {"", 0},     {"1 2", 1}, {"-", 0},  {"3-4", 3},  {"1.2.3", 1.2},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
}

TEST(NumberText, RoundingSendsHalvesToTheEvenNeighbour) {
  struct Case {
    double in;
    int out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt16(c.in), c.out) << c.in;
  // The range is judged after rounding: 32767.4 rounds back into it.
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  EXPECT_FALSE(RoundToInt16(32768.0));
  EXPECT_FALSE(RoundToInt16(-32769.0));
  EXPECT_EQ(RoundHalfEvenClamped(1e12), 32767);
}

TEST(FixedText, UpperCaseChangesOnlyAToZ) { EXPECT_EQ(UpperAZ("smith \x82z{"), "SMITH \x82Z{"); }

TEST(FixedText, CaseIsIgnoredForTheLettersAToZOnly) {
  EXPECT_EQ(LowerAZ("SMITH \x80Z@["), "smith \x80z@[");
  EXPECT_TRUE(EqualNoCase("Quoted-Printable", "QUOTED-PRINTABLE"));
  EXPECT_FALSE(EqualNoCase("@", "`"));  // a byte apart, as A and a are
  EXPECT_FALSE(EqualNoCase("\x80", "\x87"));
  EXPECT_FALSE(EqualNoCase("home", "homes"));
}

TEST(FixedText, TrimmingTakesOnlyItsOwnCharacters) {
  struct Case {
    // The zero bytes need views with an explicit length; neither function trims them.
    std::string_view in, blanks, space;
  } cases[] = {
      {"  A B  ", "A B", "A B"},
      {"\t\r\n A \v\f", "\t\r\n A \v\f", "A"},
      {"   ", "", ""},
      {"", "", ""},
      {std::string_view("\0A\0", 3), std::string_view("\0A\0", 3), std::string_view("\0A\0", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.in), c.blanks);
    EXPECT_EQ(TrimSpace(c.in), c.space);
  }
  // Only the front is trimmed.
  EXPECT_EQ(TrimOf("\t x \t\n", " \t"), "x \t\n");
}

TEST(FixedText, StoredLeftJustifiedBlankFilledOrCut) {
  EXPECT_EQ(FixedText("AB", 5), "AB   ");
  EXPECT_EQ(FixedText("ABCDEFG", 5), "ABCDE");
  EXPECT_EQ(TrimRight("  A B  "), "  A B");
  EXPECT_EQ(TrimBlanks("  A B  "), "A B");
  EXPECT_EQ(TrimRight(std::string_view("A\0\0", 3)), std::string_view("A\0\0", 3));
}

}  // namespace
}  // namespace orvan
