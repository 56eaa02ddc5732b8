/*
 * Checks the screen as a grid of 25 rows and 80 columns counted from 1. Each test builds its own
 * Screen, writes to it and reads the result back as text, single cells, cursor state or row
 * stamps. Stamps and identity matter to ScreenWriter, which skips a row when both are the same as
 * at its last frame.
 */
#include "terminal/screen.h"

#include <gtest/gtest.h>

namespace orvan {
namespace {

TEST(Screen, WritesAtTheCursorInTheCurrentColour) {
  Screen s;
  s.PrintAt(3, 10, "ABC", Colour{15, 0});
  // Columns 9 to 13 take in one cell on either side of the text, so a write one column off shows.
  EXPECT_EQ(s.Text(3, 9, 5), " ABC ");
  EXPECT_EQ(s.At(3, 10).colour, (Colour{15, 0}));
  EXPECT_EQ(s.Cursor().row, 3);
  EXPECT_EQ(s.Cursor().col, 13);
}

TEST(Screen, AWritePastColumn80GoesOnAtTheNextRow) {
  Screen s;
  s.PrintAt(4, 79, "WXYZ", Colour{7, 0});
  EXPECT_EQ(s.Text(4, 79, 2), "WX");
  EXPECT_EQ(s.Text(5, 1, 2), "YZ");
}

TEST(Screen, NothingScrollsOnTheBottomRow) {
  Screen s;
  s.PrintAt(1, 1, "TOP", Colour{7, 0});
  s.PrintAt(25, 79, "ABCD", Colour{7, 0});
  EXPECT_EQ(s.Text(25, 79, 2), "AB");
  s.LineEnd();
  EXPECT_EQ(s.Cursor().row, 25);
  EXPECT_EQ(s.Cursor().col, 1);
  EXPECT_EQ(s.Text(1, 1, 3), "TOP");  // the top row was not scrolled away
}

TEST(Screen, ALineEndAfterAFullRowAdvancesOnce) {
  Screen s;
  s.Locate(1, 1);
  s.Print(std::string(80, ' '), true);
  // The wrap after the 80th blank and the line end make one step together: row 2, not row 3.
  EXPECT_EQ(s.Cursor().row, 2);
  EXPECT_EQ(s.Cursor().col, 1);
}

TEST(Screen, ClearFillsWithTheCurrentColourAndHomesTheCursor) {
  Screen s;
  s.PrintAt(10, 10, "X", Colour{15, 0});
  s.SetColour(0, 7);
  s.Clear();
  EXPECT_EQ(s.At(10, 10), (Cell{' ', Colour{0, 7}}));
  EXPECT_EQ(s.At(25, 80).colour, (Colour{0, 7}));
  EXPECT_EQ(s.Cursor().row, 1);
  EXPECT_EQ(s.Cursor().col, 1);
}

TEST(Screen, CodeZeroReadsAsABlank) {
  Screen s;
  s.Locate(2, 2);
  s.Print(std::string(3, '\0'));
  EXPECT_EQ(s.At(2, 3).ch, 0);
  EXPECT_EQ(s.Text(2, 2, 3), "   ");
}

TEST(Screen, CursorShapeAndVisibility) {
  Screen s;
  s.ShowCursor(false);
  s.SetCursorShape(0, 7);
  CursorState c = s.Cursor();
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(c.first_line, 0);
  EXPECT_EQ(c.last_line, 7);
}

TEST(Screen, ARowsStampMovesOnlyWhenOneOfItsCellsChanges) {
  Screen s;
  s.PrintAt(3, 1, "SAME", Colour{7, 0});
  const uint64_t row3 = s.RowStamp(3), row4 = s.RowStamp(4);
  s.PrintAt(3, 1, "SAME", Colour{7, 0});  // written again, unchanged
  EXPECT_EQ(s.RowStamp(3), row3);
  s.PrintAt(3, 2, "A", Colour{7, 1});  // same character, another colour
  EXPECT_NE(s.RowStamp(3), row3);
  EXPECT_EQ(s.RowStamp(4), row4);
  // Only the W fits, in column 80; RAP lands in row 4.
  s.PrintAt(3, 80, "WRAP", Colour{7, 0});  // the wrap changes row 4 too
  EXPECT_NE(s.RowStamp(4), row4);
  const uint64_t before_clear = s.RowStamp(10);
  s.Clear();
  EXPECT_NE(s.RowStamp(10), before_clear);
  // A copy is another screen value.
  Screen copy = s;
  // If copies shared an identity, two that later changed apart could reach equal stamps, and
  // ScreenWriter would leave stale rows on the terminal.
  EXPECT_NE(copy.Identity(), s.Identity());
  copy = s;
  EXPECT_NE(copy.Identity(), s.Identity());
}

}  // namespace
}  // namespace orvan
