#include "terminal/screen_writer.h"

#include <algorithm>

#include "text/cp437.h"

namespace orvan {

namespace {

// The text-mode colour numbers 0-7 (black, blue, green, cyan, red, magenta,
// brown, white) as the terminal's colours 0-7 (black, red, green, yellow,
// blue, magenta, cyan, white).
constexpr std::array<int, 8> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

// A cursor shape that starts in the lower half of the cell is an underline.
bool IsBlock(const CursorState& c) { return c.first_line < 4; }

}  // namespace

ScreenWriter::ScreenWriter(TerminalCaps caps) : caps_(std::move(caps)) {
  // A pen's fields are small numbers: one slot each in a look-up of the
  // numbers given so far.
  auto key = [](const Pen& p) {
    return ((static_cast<size_t>(p.fg + 1) * 17 + static_cast<size_t>(p.bg + 1)) * 2 + p.bold) * 4 + p.blink * 2 +
           p.reverse;
  };
  std::array<uint16_t, 17 * 17 * 8> number_of;
  number_of.fill(kUnknownPen);
  uint16_t distinct = 0;
  pens_[distinct] = Pen{};  // number 0: the terminal's own colours, as after a plain clear
  number_of[key(Pen{})] = distinct++;
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const Pen pen = PenFor(Colour{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)});
      uint16_t& n = number_of[key(pen)];
      if (n == kUnknownPen) {
        pens_[distinct] = pen;
        n = distinct++;
      }
      pen_of_[static_cast<size_t>(fg * 8 + bg)] = n;
    }
  }
  for (size_t b = 0; b < 256; ++b) {
    // Code page 437's only look-alikes are the blanks, 0 and 32.
    same_look_[b] =
        Cp437ToUnicode(static_cast<uint8_t>(b)) == Cp437ToUnicode(' ') ? uint8_t{' '} : static_cast<uint8_t>(b);
  }
}

ScreenWriter::Pen ScreenWriter::PenFor(Colour colour) const {
  Pen pen;
  const int fg = colour.fg & 15, bg = colour.bg & 7;
  pen.blink = colour.fg >= 16;
  if (caps_.use_pairs) {
    // Every colour is set, black too: the terminal's own colours are rarely
    // black on black. Without bright colours a bright foreground is bold.
    pen.bold = fg >= 8 && !caps_.colours16;
    pen.fg = kTerminalColour[static_cast<size_t>(fg & 7)] + (fg >= 8 && caps_.colours16 ? 8 : 0);
    pen.bg = kTerminalColour[static_cast<size_t>(bg)];
  } else {
    pen.bold = fg >= 8;
    pen.reverse = bg != 0;
  }
  return pen;
}

void ScreenWriter::SetPen(const Pen& to, std::string& out) {
  if (pen_known_ && pen_ == to) return;
  const bool to_default_colours = to.fg < 0 && to.bg < 0;
  const bool drops_attr = (pen_.bold && !to.bold) || (pen_.blink && !to.blink) || (pen_.reverse && !to.reverse);
  const bool drops_colours = to_default_colours && (pen_.fg >= 0 || pen_.bg >= 0) && caps_.default_colours.empty();
  if (!pen_known_ || drops_attr || drops_colours) {
    out += caps_.sgr0;
    pen_ = Pen{};
    pen_known_ = true;
  }
  if (to.bold && !pen_.bold) out += caps_.bold;
  if (to.blink && !pen_.blink) out += caps_.blink;
  if (to.reverse && !pen_.reverse) out += caps_.reverse;
  if (to_default_colours) {
    if (pen_.fg >= 0 || pen_.bg >= 0) out += caps_.default_colours;
  } else {
    if (to.fg != pen_.fg && caps_.fg) out += caps_.fg(to.fg);
    if (to.bg != pen_.bg && caps_.bg) out += caps_.bg(to.bg);
  }
  pen_ = to;
}

bool ScreenWriter::ClearsTo(uint16_t pen) const {
  const Pen& p = pens_[pen];
  return !p.bold && !p.blink && !p.reverse && (caps_.back_colour_erase || (p.fg < 0 && p.bg < 0));
}

uint16_t ScreenWriter::ClearPenFor(const Screen& screen) const {
  std::array<int, kMostPens> blanks{};
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Shown s = ShownFor(screen.At(r, c));
      if (s.ch == ' ') ++blanks[s.pen];
    }
  }
  // Of the pens on black: a window larger than the screen stays black
  // past it, whatever the screen shows.
  const uint16_t normal = PenNumber(Colour{7, 0});
  uint16_t best = ClearsTo(normal) ? normal : 0;
  // NOLINTNEXTLINE(bugprone-too-small-loop-variable): kMostPens (257) fits a pen number
  for (uint16_t pen = 0; pen < blanks.size(); ++pen) {
    if (blanks[pen] > blanks[best] && ClearsTo(pen) && pens_[pen].bg <= 0) best = pen;
  }
  return best;
}

void ScreenWriter::Clear(uint16_t pen, std::string& out) {
  pen_known_ = false;
  // Where the terminal says it clears to its own colours, the normal text
  // pen (plain on every terminal) is set all the same: one that fills with
  // the background after all (tmux does, whatever its entry says) is then
  // black past the screen too.
  SetPen(pens_[caps_.back_colour_erase ? pen : PenNumber(Colour{7, 0})], out);
  if (!caps_.clear.empty()) {
    out += caps_.clear;
    for (auto& row : shown_) row.fill(Shown{' ', pen});
  } else {
    // No clear: every cell is written, as nothing is known of any.
    for (auto& row : shown_) row.fill(Shown{' ', kUnknownPen});
  }
  rows_known_ = false;
  row_ = col_ = -1;
  if (!caps_.clear.empty()) row_ = col_ = 0;
  cursor_mode_ = -1;
  cursor_style_ = -1;
  valid_ = true;
}

void ScreenWriter::MoveTo(int r, int c, std::string& out) {
  if (row_ == r && col_ == c) return;
  std::string move = caps_.move(r, c);
  auto consider = [&move](std::string other) {
    if (!other.empty() && other.size() < move.size()) move = std::move(other);
  };
  auto repeat = [](const std::string& one, int n) {
    std::string all;
    for (int k = 0; k < n && all.size() < 16; ++k) all += one;
    return all;
  };
  if (row_ >= 0 && col_ >= 0 && col_ != c && row_ == r) {
    const int n = c > col_ ? c - col_ : col_ - c;
    if (c > col_) {
      if (caps_.right) consider(caps_.right(n));
      if (n == 1) consider(caps_.right1);
    } else {
      if (caps_.left) consider(caps_.left(n));
      if (!caps_.left1.empty()) consider(repeat(caps_.left1, n));
      if (!caps_.line_start.empty() && c == 0) consider(caps_.line_start);
    }
  }
  if (row_ >= 0 && col_ == c && row_ != r) {
    if (r < row_ && caps_.up) consider(caps_.up(row_ - r));
    if (r > row_ && caps_.down) consider(caps_.down(r - row_));
  }
  if (row_ == r && col_ >= 0 && col_ < c) {
    // Writing the unchanged cells between again may be shorter still.
    size_t bytes = 0;
    bool same_pen = true;
    const auto& row = shown_[static_cast<size_t>(r)];
    for (int k = col_; k < c && same_pen; ++k) {
      const Shown& cell = row[static_cast<size_t>(k)];
      same_pen = cell.pen != kUnknownPen && pens_[cell.pen] == pen_;
      bytes += Cp437Utf8(cell.ch).size();
    }
    if (same_pen && pen_known_ && bytes <= move.size()) {
      for (int k = col_; k < c; ++k) AppendChar(row[static_cast<size_t>(k)].ch, out);
      col_ = c;
      return;
    }
  }
  out += move;
  row_ = r;
  col_ = c;
}

void ScreenWriter::Put(int r, int c, const Shown& s, std::string& out) {
  const bool last_cell = r == kRows - 1 && c == kCols - 1;
  if (last_cell && caps_.last_cell_scrolls && caps_.margins_off.empty()) return;
  MoveTo(r, c, out);
  SetPen(pens_[s.pen], out);
  if (last_cell && caps_.last_cell_scrolls) out += caps_.margins_off;
  AppendChar(s.ch, out);
  if (last_cell && caps_.last_cell_scrolls) out += caps_.margins_on;
  shown_[static_cast<size_t>(r)][static_cast<size_t>(c)] = s;
  if (c + 1 < kCols) {
    col_ = c + 1;
  } else {
    row_ = col_ = -1;  // at the right margin terminals differ
  }
}

void ScreenWriter::ShowCursor(const CursorState& c, std::string& out) {
  const int mode = !c.visible ? 0 : caps_.linux_console && IsBlock(c) ? 2 : 1;
  const bool was_visible = cursor_mode_ > 0;
  if (mode > 0) MoveTo(c.row - 1, c.col - 1, out);
  if (mode != cursor_mode_) {
    if (mode == 0) out += caps_.hide_cursor;
    if (mode == 1) out += caps_.show_cursor;
    if (mode == 2) out += caps_.block_cursor.empty() ? caps_.show_cursor : caps_.block_cursor;
    cursor_mode_ = mode;
  }
  if (!caps_.linux_console && mode > 0) {
    // Steady block 2, steady underline 4. Sent after cnorm, which may reset
    // the cursor's blinking.
    const int style = IsBlock(c) ? 2 : 4;
    if (style != cursor_style_ || !was_visible) {
      out += "\033[" + std::to_string(style) + " q";
      cursor_style_ = style;
    }
  }
}

void ScreenWriter::Render(const Screen& screen, std::string& out) {
  if (!valid_) {
    Clear(ClearPenFor(screen), out);
    out.reserve(out.size() + 8 * kRows * kCols);
  }
  const bool same_screen = rows_known_ && seen_identity_ == screen.Identity();
  for (int r = 0; r < kRows; ++r) {
    const uint64_t stamp = screen.RowStamp(r + 1);
    if (same_screen && seen_stamp_[static_cast<size_t>(r)] == stamp) continue;
    seen_stamp_[static_cast<size_t>(r)] = stamp;
    auto& shown_row = shown_[static_cast<size_t>(r)];
    for (int c = 0; c < kCols; ++c) {
      const Shown s = ShownFor(screen.At(r + 1, c + 1));
      Shown& shown = shown_row[static_cast<size_t>(c)];
      if (shown == s) continue;
      if (row_ == r && col_ == c && c + 1 < kCols && pen_known_ && pen_ == pens_[s.pen]) {
        // The cursor is there and the colour is set: only the character.
        AppendChar(s.ch, out);
        shown = s;
        ++col_;
        continue;
      }
      Put(r, c, s, out);
    }
  }
  seen_identity_ = screen.Identity();
  rows_known_ = true;
  ShowCursor(screen.Cursor(), out);
}

void ScreenWriter::ShowNotice(std::span<const std::string_view> lines, int rows, int cols, std::string& out) {
  // In the program's normal text colours: after a clear that fills the
  // window with them, or written over every cell of it.
  const uint16_t normal = PenNumber(Colour{7, 0});
  const bool filled = ClearsTo(normal);
  Clear(filled ? normal : 0, out);
  SetPen(pens_[normal], out);
  const size_t width = static_cast<size_t>(std::max(cols, 0));
  const int shown_rows = filled ? std::min(rows, static_cast<int>(lines.size())) : rows;
  for (int r = 0; r < shown_rows; ++r) {
    // Cut to the window, as a longer line would wrap onto the next.
    std::string line(r < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(r)].substr(0, width) : "");
    if (!filled) line.resize(r == rows - 1 && caps_.last_cell_scrolls && width > 0 ? width - 1 : width, ' ');
    MoveTo(r, 0, out);
    out += line;
    col_ = -1;
  }
  if (cursor_mode_ != 0) out += caps_.hide_cursor;
  valid_ = false;
}

}  // namespace orvan
