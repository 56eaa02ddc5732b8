#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace orvan {
namespace {

// An ANSI terminal with 16 colours, described as terminfo would.
TerminalCaps Ansi() {
  TerminalCaps c;
  c.move = [](int r, int col) { return "\033[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H"; };
  c.right = [](int n) { return "\033[" + std::to_string(n) + "C"; };
  c.left1 = "\b";
  c.clear = "\033[H\033[2J";
  c.sgr0 = "\033[m";
  c.bold = "\033[1m";
  c.blink = "\033[5m";
  c.reverse = "\033[7m";
  c.default_colours = "\033[39;49m";
  c.fg = [](int n) { return "\033[" + std::to_string(n < 8 ? 30 + n : 90 + n - 8) + "m"; };
  c.bg = [](int n) { return "\033[" + std::to_string(40 + n) + "m"; };
  c.hide_cursor = "\033[?25l";
  c.show_cursor = "\033[?25h";
  c.colours16 = c.use_pairs = true;
  return c;
}

// The screen after a first frame, with the cursor hidden.
struct Shown {
  Screen s;
  ScreenWriter w{Ansi()};
  std::string first;
  Shown() {
    s.ShowCursor(false);
    s.SetColour(7, 0);
    s.Clear();
    s.PrintAt(5, 10, "ABCDEFGHIJ", Colour{7, 0});
    w.Render(s, first);
  }
  std::string Next() {
    std::string out;
    w.Render(s, out);
    return out;
  }
};

TEST(ScreenWriter, WritesOnlyWhatChanged) {
  Shown t;
  EXPECT_NE(t.first.find("ABCDEFGHIJ"), std::string::npos);
  EXPECT_EQ(t.Next(), "");  // nothing changed, nothing written
  t.s.PrintAt(5, 12, "x", Colour{7, 0});
  EXPECT_EQ(t.Next(), "\033[5;12Hx");
  // Two changes a cell apart: back three cells (shorter than a cursor
  // address), and the cell between written again (shorter than a move).
  t.s.PrintAt(5, 10, "y", Colour{7, 0});
  t.s.PrintAt(5, 12, "z", Colour{7, 0});
  EXPECT_EQ(t.Next(), "\b\b\byBz");
  // A colour change sends the part that changed.
  t.s.PrintAt(5, 10, "y", Colour{15, 0});
  EXPECT_EQ(t.Next(), "\b\b\b\033[97my");
  t.s.PrintAt(5, 20, "w", Colour{15, 0});
  EXPECT_EQ(t.Next(), "\033[9Cw");
  t.s.PrintAt(5, 10, "y", Colour{15, 1});
  EXPECT_EQ(t.Next(), "\033[5;10H\033[44my");
}

TEST(ScreenWriter, CellsThatLookAlikeAreNotWrittenAgain) {
  Shown t;
  // Byte 0 shows as a blank: over blanks of the same colour nothing changes,
  // and back again neither.
  t.s.PrintAt(7, 1, std::string(3, '\0'), Colour{7, 0});
  EXPECT_EQ(t.Next(), "");
  t.s.PrintAt(7, 1, "   ", Colour{7, 0});
  EXPECT_EQ(t.Next(), "");
  // Over a blank of another colour the blank is written.
  t.s.PrintAt(7, 1, std::string(1, '\0'), Colour{7, 1});
  EXPECT_EQ(t.Next(), "\033[7;1H\033[44m ");
}

TEST(ScreenWriter, AnotherScreenValueIsLookedAtWhole) {
  // Two screens painted alike have rows of the same stamps: the writer
  // still sees that the second differs from the first.
  Screen a, b;
  a.PrintAt(3, 1, "AAA", Colour{7, 0});
  b.PrintAt(3, 1, "BBB", Colour{7, 0});
  ASSERT_EQ(a.RowStamp(3), b.RowStamp(3));
  ScreenWriter w(Ansi());
  std::string out;
  w.Render(a, out);
  out.clear();
  w.Render(b, out);
  EXPECT_NE(out.find("BBB"), std::string::npos) << out;
}

TEST(ScreenWriter, TheCursorMovesOnlyWhenShown) {
  Shown t;
  t.s.Locate(10, 20);
  EXPECT_EQ(t.Next(), "");
  t.s.ShowCursor(true);
  t.s.SetCursorShape(6, 7);
  EXPECT_EQ(t.Next(), "\033[10;20H\033[?25h\033[4 q");
  t.s.SetCursorShape(0, 7);
  EXPECT_EQ(t.Next(), "\033[2 q");
  t.s.ShowCursor(false);
  EXPECT_EQ(t.Next(), "\033[?25l");
}

TEST(ScreenWriter, ANoticeAndAnInvalidatedScreenRepaintEverything) {
  Shown t;
  std::string out;
  t.w.ShowNotice({"too small", "60 x 20"}, out);
  EXPECT_EQ(out, "\033[m\033[H\033[2Jtoo small\033[2;1H60 x 20\033[?25l");
  const std::string again = t.Next();
  EXPECT_EQ(again.find("\033[H\033[2J"), 3u);
  EXPECT_NE(again.find("ABCDEFGHIJ"), std::string::npos);
  t.w.Invalidate();
  EXPECT_EQ(t.Next(), again);
}

TEST(ScreenWriter, TheBottomRightCellNeverScrolls) {
  TerminalCaps caps = Ansi();
  caps.last_cell_scrolls = true;
  Screen s;
  s.PrintAt(25, 80, "Q", Colour{7, 0});
  std::string out;
  ScreenWriter(caps).Render(s, out);
  EXPECT_EQ(out.find('Q'), std::string::npos);  // no way to write it safely
  caps.margins_off = "\033[?7l";
  caps.margins_on = "\033[?7h";
  out.clear();
  ScreenWriter(caps).Render(s, out);
  EXPECT_NE(out.find("\033[?7lQ\033[?7h"), std::string::npos);
}

}  // namespace
}  // namespace orvan
