/*
 * Checks boxes, the form, card values and the menu bar by painting on a Screen in memory and
 * reading its cells back. Each test or table case starts with a fresh Screen, so nothing painted
 * earlier can hide a missing cell. ShowsAt compares a run of cells, with a colour where one is
 * given, and accepts code 0 where a blank is expected; tests that must tell the two apart read the
 * code through At.
 */
#include "form/card_screen.h"

#include <gtest/gtest.h>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "terminal/testing/screen_checks.h"
#include "tests/support/temp_dir.h"
#include "text/cp437.h"
#include "ui/draw_box.h"
#include "ui/paint.h"

namespace orvan {
namespace {

using namespace colours;
using test::MakeCard;
using test::ShowsAt;

// The bottom edge lies at top + height - 2, here 8 + 11 - 2 = 17, and the right edge at 24 + 33 -
// 1 = 56. The cells just outside, row 18 and column 57, must stay blank.
TEST(DrawBox, AnElevenHighBoxCoversTenRows) {
  Screen s;
  DrawBox(s, 8, 24, 33, 11, kNormal, 2);
  EXPECT_TRUE(ShowsAt(s, 8, 24, Cp437FromUtf8("╔═══════════════════════════════╗")));
  for (int r = 9; r <= 16; ++r) {
    EXPECT_EQ(s.At(r, 24).ch, 186);
    EXPECT_EQ(s.At(r, 25).ch, 0) << "interior cells hold code 0";
    EXPECT_EQ(s.At(r, 56).ch, 186);
  }
  EXPECT_TRUE(ShowsAt(s, 17, 24, Cp437FromUtf8("╚═══════════════════════════════╝")));
  EXPECT_EQ(s.At(18, 24).ch, ' ');
  EXPECT_EQ(s.At(8, 57).ch, ' ');
}

// The same sum at its limits: height 3 from row 2 ends at row 3, leaving no interior; height 2
// from row 5 ends at row 5 itself, so the bottom edge replaces the top one.
TEST(DrawBox, LowBoxes) {
  Screen s;
  DrawBox(s, 2, 1, 4, 3, kNormal, 1);  // edges on two adjacent rows
  EXPECT_TRUE(ShowsAt(s, 2, 1, Cp437FromUtf8("┌──┐")));
  EXPECT_TRUE(ShowsAt(s, 3, 1, Cp437FromUtf8("└──┘")));
  Screen t;
  DrawBox(t, 5, 1, 4, 2, kNormal, 1);  // only the bottom edge
  EXPECT_TRUE(ShowsAt(t, 5, 1, Cp437FromUtf8("└──┘")));
  EXPECT_EQ(t.At(4, 1).ch, ' ');
}

// The box covers rows 2 to 4 and columns 2 to 6. Its shadow is shifted by one row and one column,
// which leaves column 7 in rows 3 to 5 and row 5 in columns 3 to 7 visible.
TEST(DrawBox, ShadowLiesRightOfAndBelowTheBox) {
  Screen s;
  DrawBox(s, 2, 2, 5, 4, 7, 0, 8, 0, 1, 1, 4);
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(s.At(r, 7).ch, 219) << r;
  EXPECT_TRUE(ShowsAt(s, 5, 3, "\xDB\xDB\xDB\xDB\xDB"));
  EXPECT_EQ(s.CurrentColour(), (Colour{8, 0}));
}

TEST(CardScreen, TheFormAndItsBrightTitle) {
  Screen s;
  DrawCardTemplate(s, true);
  EXPECT_TRUE(ShowsAt(s, 5, 4, Cp437FromUtf8(" ┌───────────────────────┬"), kNormal));
  EXPECT_TRUE(ShowsAt(s, 10, 4, " \xB3 LAST: __________________ FIRST: ________________ MI: _ DOB: __-__-__ \xB3"));
  EXPECT_TRUE(ShowsAt(s, 6, 32, " PHONE BOOK ORVAN ", kBright));
  EXPECT_TRUE(ShowsAt(s, 22, 76, "\xD9"));
  EXPECT_FALSE(s.Cursor().visible);
  // The shape is set even though the cursor is hidden, so its first line can be checked here.
  EXPECT_EQ(s.Cursor().first_line, 0);
  EXPECT_EQ(s.CurrentColour(), kBright);
}

// The phone number is stored without hyphens on purpose, to show that the painted ones replace
// characters instead of pushing them aside.
TEST(CardScreen, ShowCardPaintsValuesAndPhoneHyphens) {
  Screen s;
  DrawCardTemplate(s, true);
  CardRecord c = MakeCard({{kHomePhone, "2125550100"}, {kLastName, "SMITH"}, {kCode, "AB"}});
  ShowCard(s, c);
  EXPECT_TRUE(ShowsAt(s, 7, 11, "212", kBright));
  EXPECT_TRUE(ShowsAt(s, 7, 14, "-", kNormal));
  EXPECT_TRUE(ShowsAt(s, 7, 18, "-", kNormal));
  EXPECT_TRUE(ShowsAt(s, 7, 15, "550", kBright));  // ten digits: the 4th and 8th are covered
  EXPECT_TRUE(ShowsAt(s, 7, 19, "00  ", kBright));
  EXPECT_TRUE(ShowsAt(s, 10, 13, "SMITH             ", kBright));  // two cells past the width stay blank
  EXPECT_TRUE(ShowsAt(s, 20, 13, "AB   ", kBright));
}

// The eight cells are compared as one string, so a part that is too wide or a hyphen left behind
// would show. -32768 is the lowest value a date part can hold.
TEST(CardScreen, DatesAsShown) {
  struct Case {
    int16_t month, day, year;
    const char* shown;  // columns 67 to 74 of row 10
  } cases[] = {
      {3, 0, 0, " 3- 0- 0"},  {12, 25, 61, "12-25-61"},      {0, 5, 70, "        "},  // no month: no date at all
      {-5, 1, 2, "-5- 1- 2"}, {300, -32768, 99, "**-**-99"},  // values from a card file that do not fit
  };
  for (const Case& c : cases) {
    Screen s;
    DrawCardTemplate(s, true);
    ShowCard(s, MakeCard({}, c.month, c.day, c.year));
    EXPECT_TRUE(ShowsAt(s, 10, 67, c.shown)) << c.month;
    EXPECT_TRUE(ShowsAt(s, 10, 66, " ")) << "the cell before the date is untouched";
    EXPECT_TRUE(ShowsAt(s, 10, 75, " ")) << "the cell after the date is untouched";
  }
}

TEST(CardScreen, TheSeedCardShowsEmptyCells) {
  Screen s;
  DrawCardTemplate(s, true);
  CardRecord seed;
  seed.SetRecNo(1);
  ShowCard(s, seed);
  // The zero bytes of the record reach the screen as code 0, not as blanks, though they look the
  // same in the next check.
  EXPECT_EQ(s.At(10, 13).ch, 0);
  EXPECT_TRUE(ShowsAt(s, 10, 13, std::string(18, ' ')));
  EXPECT_TRUE(ShowsAt(s, 10, 67, "        "));
}

// Only the counter file is written, with no card file beside it, so the number shown can come from
// nowhere else. 1234 just fits the five cells with its comma, and 123456 turns into stars.
TEST(CardScreen, MenuBarShowsTheCounterFileNotTheCardCount) {
  struct Case {
    const char* file;
    const char* shown;
  } cases[] = {{" 7 \r\n", "    7"},
               {" 0 \r\n", "    0"},
               {" 1234 \r\n", "1,234"},
               {" 123456 \r\n", "*****"},
               {"-4 \r\n", "   -4"}};
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.Write("FILE-NUM.DAT", c.file);
    Folder f(dir.path());
    Screen s;
    DrawMenuBar(s, ReadCardCounter(f));
    EXPECT_TRUE(ShowsAt(s, 24, 9, c.shown, kReverse)) << c.file;
    // Column 14 separates the count from the divider and must stay blank even for the widest
    // count.
    EXPECT_TRUE(ShowsAt(s, 24, 14, " ")) << c.file;
  }
}

}  // namespace
}  // namespace orvan
