/*
 * Checks what an emulated terminal shows against the screen value that a display was asked to
 * draw. CapsFor reads a terminfo entry, Frame runs one presented screen through the emulator, and
 * Expected works out from a colour and the capabilities which pen a cell should have. The mismatch
 * functions collect differences in a Report and return its text, so an empty string means a match.
 * Screen values count rows and columns from 1 and the emulator from 0; messages use the former.
 */
#include "terminal/testing/terminal_picture.h"

#include <array>
#include <sstream>

#include "terminal/terminal_console.h"
#include "terminal/terminal_description.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace orvan::test {

namespace {

constexpr TerminalKind kKinds[] = {
    // name, entry, colours, bce, bce taken away
    {"xterm-256color", "xterm-256color", 16, true},
    {"tmux-256color", "tmux-256color", 16, false},
    {"screen", "screen", 8, false},
    {"linux", "linux", 8, true},
    {"xterm (8 colours)", "xterm", 8, true},
    {"xterm-256color without bce", "xterm-256color", 16, false, true},
    {"xterm-mono", "xterm-mono", 0, false},
    {"vt220", "vt220", 0, false},
    {"vt100", "vt100", 0, false},
    {"vt102", "vt102", 0, false},
};

// The terminal's colour numbers (black, red, green, yellow, blue, magenta,
// cyan, white) of the text-mode colours black, blue, green, cyan, red,
// magenta, brown and white.
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

// What a terminal with `caps` shows for a cell of this colour.
Pen Expected(Colour c, const TerminalCaps& caps) {
  // The foreground holds the colour in its low four bits, and 16 and up means blink. Foreground 30
  // on 1 is colour 14, bright, and blinks: with 16 colours the pen is 3 + 8 = 11 on 4, with 8
  // colours it is 3 on 4 and bold.
  const int fg = c.fg & 15, bg = c.bg & 7;
  const bool bright = fg >= 8;
  Pen pen;
  // An attribute is expected only where the terminal has a string for it; a terminal without blink
  // is not faulted for a steady cell.
  auto set = [&pen](bool on, const std::string& cap, Attr a) {
    if (on && !cap.empty()) pen.attrs |= a;
  };
  if (caps.use_pairs) {
    pen.fg = kAnsiOf[static_cast<size_t>(fg & 7)] + (bright && caps.colours16 ? 8 : 0);
    pen.bg = kAnsiOf[static_cast<size_t>(bg)];
    set(bright && !caps.colours16, caps.bold, kBold);
  } else {
    set(bright, caps.bold, kBold);
    set(bg != 0, caps.reverse, kReverse);
  }
  set(c.fg >= 16, caps.blink, kBlink);
  return pen;
}

std::string Describe(const Pen& p) {
  std::ostringstream s;
  auto colour = [&s](int c) {
    if (c == kDefault)
      s << "default";
    else
      s << c;
  };
  colour(p.fg);
  s << " on ";
  colour(p.bg);
  if (p.attrs & kBold) s << " bold";
  if (p.attrs & kBlink) s << " blink";
  if (p.attrs & kReverse) s << " reverse";
  if (p.attrs & ~(kBold | kBlink | kReverse)) s << " other attributes " << int(p.attrs);
  return s.str();
}

std::string Utf8(char32_t ch) {
  std::string s;
  AppendUtf8(s, ch);
  return s;
}

// Whether the terminal's cell looks like `want`: a plain blank shows
// neither its foreground nor bold nor blink.
bool LooksAlike(const VtCell& got, char32_t ch, const Pen& want) {
  // The character and the background must match in every case, even for a blank.
  if (got.ch != ch || got.pen.bg != want.bg) return false;
  if ((got.pen.attrs & kReverse) != (want.attrs & kReverse)) return false;
  // A reversed blank is filled with the foreground colour, so it goes on to the full comparison.
  if (ch == U' ' && !(want.attrs & kReverse)) return true;
  return got.pen == want;
}

// Collects the differences, the first few in full.
class Report {
 public:
  template <typename... T>
  void Add(T&&... parts) {
    // Differences past the eighth are dropped but still counted, which gives Text its total.
    if (++count_ > 8) return;
    ((text_ << parts), ...);
    text_ << "\n";
  }
  // Call once per report: the total is appended to the collected text itself, and a second call
  // would add it again.
  std::string Text() {
    if (count_ > 8) text_ << "(" << count_ << " differences in all)\n";
    return text_.str();
  }

 private:
  int count_ = 0;
  std::ostringstream text_;
};

// rows and cols are the size of the screen value, r and c count from 0: with 25 and 80, row index
// 25 and column index 80 are the first ones outside. The foreground is not compared, as only
// blanks are expected there.
void CheckOutside(const VtScreen& vt, const TerminalCaps& caps, int rows, int cols, Report& report) {
  // A clear that takes the current background leaves it black.
  const int bg = caps.use_pairs && caps.back_colour_erase ? kAnsiOf[0] : kDefault;
  for (int r = 0; r < vt.rows(); ++r) {
    for (int c = 0; c < vt.cols(); ++c) {
      if (r < rows && c < cols) continue;
      const VtCell& cell = vt.At(r, c);
      if (cell.ch != U' ' || cell.pen.bg != bg)
        report.Add("outside the screen, row ", r + 1, " column ", c + 1, ": \"", Utf8(cell.ch), "\" ",
                   Describe(cell.pen));
    }
  }
}

}  // namespace

std::span<const TerminalKind> TerminalKinds() { return kKinds; }

std::optional<TerminalCaps> CapsFor(const TerminalKind& kind) {
  const auto entry = TerminalDescription::Find(kind.entry);
  if (!entry) return std::nullopt;
  TerminalCaps caps = CapsFromTerminfo(*entry);
  // The program tells the Linux console by $TERM, which is not this test's.
  caps.linux_console = kind.entry == "linux";
  // Taken away in the capabilities, it is gone for the display and for the emulator alike, since
  // EmulatorFor takes its erase rule from this same field.
  if (kind.drop_bce) caps.back_colour_erase = false;
  return caps;
}

namespace {

// The emulator must have at least kRows rows and kCols columns, as every cell of the screen value
// is looked up in it. Frame takes the notice check instead when the display finds the window too
// small.
void CheckCells(const Screen& screen, const VtScreen& vt, const TerminalCaps& caps, Report& report) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.At(r, c);
      const char32_t ch = Cp437ToUnicode(cell.ch);
      const Pen want = Expected(cell.colour, caps);
      const VtCell& got = vt.At(r - 1, c - 1);
      if (!LooksAlike(got, ch, want))
        report.Add("row ", r, " column ", c, ": shows \"", Utf8(got.ch), "\" ", Describe(got.pen), ", should show \"",
                   Utf8(ch), "\" ", Describe(want), " (colour ", int(cell.colour.fg), " on ", int(cell.colour.bg), ")");
    }
  }
}

}  // namespace

std::string CellsMismatch(const Screen& screen, const VtScreen& vt, const TerminalCaps& caps) {
  Report report;
  CheckCells(screen, vt, caps, report);
  return report.Text();
}

std::string PictureMismatch(const Screen& screen, const VtScreen& vt, const TerminalCaps& caps) {
  Report report;
  CheckCells(screen, vt, caps, report);
  // The cells were checked first, so they get the first places among the eight differences shown
  // in full.
  CheckOutside(vt, caps, kRows, kCols, report);
  const CursorState cur = screen.Cursor();
  if (cur.visible) {
    const bool block = cur.first_line < 4;
    if (!vt.CursorVisible()) report.Add("the cursor is hidden, should show at ", cur.row, ", ", cur.col);
    if (vt.CursorRow() != cur.row - 1 || vt.CursorCol() != cur.col - 1)
      report.Add("the cursor is at ", vt.CursorRow() + 1, ", ", vt.CursorCol() + 1, ", should be at ", cur.row, ", ",
                 cur.col);
    // ESC [ 2 SP q a steady block, 4 a steady underline; the Linux
    // console's ESC [ ? n c takes 0 and 2 for an underline, 6 and up for a
    // block.
    const bool shows_block = caps.linux_console ? vt.CursorSize() >= 6 : vt.CursorStyle() == 2;
    const bool shows_underline =
        caps.linux_console ? vt.CursorSize() == 0 || vt.CursorSize() == 2 : vt.CursorStyle() == 4;
    if (block ? !shows_block : !shows_underline)
      report.Add("the cursor should be ", block ? "a block" : "an underline", " (style ", vt.CursorStyle(), ", size ",
                 vt.CursorSize(), ")");
  } else if (vt.CursorVisible() && !caps.hide_cursor.empty()) {
    report.Add("the cursor shows at ", vt.CursorRow() + 1, ", ", vt.CursorCol() + 1, ", should be hidden");
  }
  return report.Text();
}

std::string NoticeMismatch(const VtScreen& vt, const TerminalCaps& caps, std::span<const std::string> lines) {
  Report report;
  // In the normal text colours, every cell.
  const Pen want = Expected(Colour{7, 0}, caps);
  for (int r = 0; r < vt.rows(); ++r) {
    // Rows past the last line, and columns past the end of a line, must be blank, so leftovers of
    // an earlier picture are found too.
    const std::string_view line =
        r < static_cast<int>(lines.size()) ? std::string_view(lines[static_cast<size_t>(r)]) : std::string_view();
    for (int c = 0; c < vt.cols(); ++c) {
      // Each byte is taken as one character and one cell, so the lines must be plain ASCII.
      const char32_t ch =
          c < static_cast<int>(line.size()) ? static_cast<char32_t>(line[static_cast<size_t>(c)]) : U' ';
      const VtCell& got = vt.At(r, c);
      if (!LooksAlike(got, ch, want))
        report.Add("notice, row ", r + 1, " column ", c + 1, ": shows \"", Utf8(got.ch), "\" ", Describe(got.pen),
                   ", should show \"", Utf8(ch), "\" ", Describe(want));
    }
  }
  if (vt.CursorVisible() && !caps.hide_cursor.empty()) report.Add("the cursor shows over the notice");
  return report.Text();
}

// Both take the size together; otherwise the next frame's bytes would be made for one window and
// shown in another.
void PicturedTerminal::Resize(int rows, int cols) {
  vt_.Resize(rows, cols);
  display_.Resize(rows, cols);
}

// The emulator keeps its cells from frame to frame, so a frame that sends only changes is checked
// together with what the earlier ones left. The display is asked about the size after Present, and
// the bytes of a notice count in bytes_ as well.
std::string PicturedTerminal::Frame(const Screen& screen) {
  std::string out;
  display_.Present(screen, out);
  bytes_ += out.size();
  vt_.Feed(out);
  if (display_.TooSmall()) {
    const std::string lines[] = {
        "ORVAN needs a terminal of 80 x 25 or more.",
        "This one is " + std::to_string(vt_.cols()) + " x " + std::to_string(vt_.rows()) + "."};
    return NoticeMismatch(vt_, caps_, lines);
  }
  return PictureMismatch(screen, vt_, caps_);
}

}  // namespace orvan::test
