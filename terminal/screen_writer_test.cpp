#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/testing/terminal_picture.h"
#include "terminal/testing/vt_screen.h"

namespace orvan {
namespace {

using test::PictureMismatch;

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

// A terminal: the writer's bytes go through an emulator of it.
struct Terminal {
  explicit Terminal(const TerminalCaps& c) : caps(c), w(c), vt(test::EmulatorFor(c)) {}
  // Shows `s`; the bytes it took.
  size_t Show(const Screen& s) {
    last.clear();
    w.Render(s, last);
    vt.Feed(last);
    return last.size();
  }
  std::string Wrong(const Screen& s) const { return PictureMismatch(s, vt, caps); }

  TerminalCaps caps;
  ScreenWriter w;
  test::VtScreen vt;
  std::string last;
};

// The screen after a first frame, with the cursor hidden.
struct Shown {
  Screen s;
  Terminal t{Ansi()};
  size_t first = 0;
  Shown() {
    s.ShowCursor(false);
    s.SetColour(7, 0);
    s.Clear();
    s.PrintAt(5, 10, "ABCDEFGHIJ", Colour{7, 0});
    first = t.Show(s);
  }
};

// A change to the screen, and the most bytes its frame may take: what the
// writer took before it set every colour (black included) itself.
struct Step {
  const char* what;
  void (*change)(Screen&);
  size_t most_bytes;
};

void ExpectSteps(Shown& t, std::initializer_list<Step> steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(t.s);
    EXPECT_LE(t.t.Show(t.s), step.most_bytes) << t.t.last;
    EXPECT_EQ(t.t.Wrong(t.s), "");
  }
}

TEST(ScreenWriter, WritesOnlyWhatChanged) {
  Shown t;
  EXPECT_EQ(t.t.Wrong(t.s), "");
  EXPECT_LE(t.first, 2186u);
  ExpectSteps(t, {
                     {"nothing changed", [](Screen&) {}, 0},
                     {"one cell",
                      [](Screen& s) {
                        s.PrintAt(5, 12, "x", Colour{7, 0});
                      },
                      8},
                     // Back three cells, and the cell between written again.
                     {"two cells a cell apart",
                      [](Screen& s) {
                        s.PrintAt(5, 10, "y", Colour{7, 0});
                        s.PrintAt(5, 12, "z", Colour{7, 0});
                      },
                      6},
                     {"a brighter foreground",
                      [](Screen& s) {
                        s.PrintAt(5, 10, "y", Colour{15, 0});
                      },
                      9},
                     {"further along the row",
                      [](Screen& s) {
                        s.PrintAt(5, 20, "w", Colour{15, 0});
                      },
                      5},
                     {"another background",
                      [](Screen& s) {
                        s.PrintAt(5, 10, "y", Colour{15, 1});
                      },
                      13},
                 });
}

TEST(ScreenWriter, CellsThatLookAlikeAreNotWrittenAgain) {
  Shown t;
  ExpectSteps(t, {
                     // Byte 0 shows as a blank: over blanks of the same
                     // colour nothing changes, and back again neither.
                     {"code 0 over blanks",
                      [](Screen& s) {
                        s.PrintAt(7, 1, std::string(3, '\0'), Colour{7, 0});
                      },
                      0},
                     {"blanks over code 0",
                      [](Screen& s) {
                        s.PrintAt(7, 1, "   ", Colour{7, 0});
                      },
                      0},
                     {"code 0 in another colour",
                      [](Screen& s) {
                        s.PrintAt(7, 1, std::string(1, '\0'), Colour{7, 1});
                      },
                      12},
                 });
}

TEST(ScreenWriter, TheCursorMovesOnlyWhenShown) {
  Shown t;
  ExpectSteps(t, {
                     {"moved while hidden", [](Screen& s) { s.Locate(10, 20); }, 0},
                     {"shown as an underline",
                      [](Screen& s) {
                        s.ShowCursor(true);
                        s.SetCursorShape(6, 7);
                      },
                      19},
                     {"a block", [](Screen& s) { s.SetCursorShape(0, 7); }, 5},
                     {"hidden", [](Screen& s) { s.ShowCursor(false); }, 6},
                 });
}

TEST(ScreenWriter, AnotherScreenValueIsLookedAtWhole) {
  // Two screens painted alike have rows of the same stamps: the writer
  // still sees that the second differs from the first.
  Screen a, b;
  a.PrintAt(3, 1, "AAA", Colour{7, 0});
  b.PrintAt(3, 1, "BBB", Colour{7, 0});
  ASSERT_EQ(a.RowStamp(3), b.RowStamp(3));
  Terminal t(Ansi());
  t.Show(a);
  EXPECT_LE(t.Show(b), 6u);
  EXPECT_EQ(t.Wrong(b), "");
}

TEST(ScreenWriter, ANoticeAndAnInvalidatedScreenRepaintEverything) {
  Shown t;
  std::string out;
  const std::string_view lines[] = {"too small", "60 x 20"};
  t.t.w.ShowNotice(lines, 20, 60, out);
  t.t.vt.Feed(out);
  EXPECT_LE(t.t.Show(t.s), 2186u);
  EXPECT_EQ(t.t.Wrong(t.s), "");
  const std::string again = t.t.last;
  t.t.w.Invalidate();
  t.t.Show(t.s);
  EXPECT_EQ(t.t.last, again);
}

// The notice is black too: where the terminal clears in the current
// background, in no more bytes than before (when it was left in the
// terminal's own colours) and the colour change; elsewhere blank by blank.
TEST(ScreenWriter, TheNoticeIsInTheNormalColours) {
  const std::string_view lines[] = {"too small", "60 x 20"};
  const std::string want[] = {"too small", "60 x 20"};
  for (const bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    TerminalCaps caps = Ansi();
    caps.back_colour_erase = bce;
    Terminal t(caps);
    t.vt.Resize(20, 60);
    std::string out;
    t.w.ShowNotice(lines, 20, 60, out);
    t.vt.Feed(out);
    EXPECT_EQ(test::NoticeMismatch(t.vt, caps, want), "");
    if (bce) {
      EXPECT_LE(out.size(), 38u + std::string("\033[37m\033[40m").size()) << out;
    }
  }
}

TEST(ScreenWriter, TheBottomRightCellNeverScrolls) {
  TerminalCaps caps = Ansi();
  caps.last_cell_scrolls = true;
  Screen s;
  s.PrintAt(25, 80, "Q", Colour{7, 0});
  {
    Terminal t(caps);
    EXPECT_LE(t.Show(s), 2190u);
    EXPECT_EQ(t.last.find('Q'), std::string::npos);  // no way to write it safely
    EXPECT_EQ(t.vt.RowText(0).substr(0, 3), "   ");  // nothing scrolled
  }
  caps.margins_off = "\033[?7l";
  caps.margins_on = "\033[?7h";
  Terminal t(caps);
  EXPECT_LE(t.Show(s), 2209u);
  EXPECT_NE(t.last.find("\033[?7lQ\033[?7h"), std::string::npos);
  EXPECT_EQ(t.Wrong(s), "");
}

// Every colour pair of the text scheme, as a character and as a blank, on
// every terminal of the picture tests: black is black (never the
// terminal's own colours), a bright foreground is bright or, with 8
// colours, bold (dark grey as bold black), blink blinks where the terminal
// can; without colours bold and reverse stand in.
TEST(ScreenWriter, EveryColourPairOnEveryTerminal) {
  Screen s;
  s.SetColour(0, 0);
  s.Clear();
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const int i = fg * 8 + bg;
      s.PrintAt(1 + i / 20, 1 + (i % 20) * 4, "\xDB\xC4 ", Colour{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)});
    }
  }
  for (const test::TerminalKind& kind : test::TerminalKinds()) {
    SCOPED_TRACE(std::string(kind.name));
    const auto caps = test::CapsFor(kind);
    ASSERT_TRUE(caps) << "no terminfo entry " << kind.entry;
    // The picture's expectations follow the capabilities: first they must
    // be the entry's.
    EXPECT_EQ(caps->use_pairs, kind.colours > 0);
    EXPECT_EQ(caps->colours16, kind.colours == 16);
    EXPECT_EQ(caps->back_colour_erase, kind.bce);
    Terminal t(*caps);
    t.Show(s);
    EXPECT_EQ(t.Wrong(s), "");
  }
}

// A clear leaves the cells black: on a terminal that clears in the current
// background the writer sets black first and need not write the blanks;
// elsewhere it writes them.
TEST(ScreenWriter, AClearInBlackLeavesBlack) {
  Screen s;
  s.SetColour(0, 0);
  s.Clear();
  s.ShowCursor(false);
  s.PrintAt(4, 30, "\xDA\xC4\xBF", Colour{0, 0});  // a frame drawn black on black
  for (const test::TerminalKind& kind : test::TerminalKinds()) {
    SCOPED_TRACE(std::string(kind.name));
    const auto caps = test::CapsFor(kind);
    ASSERT_TRUE(caps) << "no terminfo entry " << kind.entry;
    Terminal t(*caps);
    const size_t bytes = t.Show(s);
    EXPECT_EQ(t.Wrong(s), "");
    if (caps->back_colour_erase && caps->use_pairs) {
      EXPECT_LT(bytes, 80u) << t.last;
    }
  }
}

}  // namespace
}  // namespace orvan
