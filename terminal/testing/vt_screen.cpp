/*
 * Emulates a character terminal in memory, turning the bytes a program writes into cells, a pen, a
 * cursor and modes that can be compared. Feed runs the bytes through a small state machine:
 * finished characters go to Print, finished sequences to Esc or Csi, and Csi splits its parameters
 * and hands colours and attributes to Sgr. Rows and columns count from 0 here, but from 1 in the
 * byte stream. The cursor, pen, scroll region and pending wrap are shared state that lasts from
 * one Feed to the next.
 */
#include "terminal/testing/vt_screen.h"

#include <algorithm>

#include "text/utf8.h"

namespace orvan::test {

// Cells lie row after row in one vector. bottom_ is the last row inside the scroll region, not the
// one after it: 24 for a window of 25 rows.
VtScreen::VtScreen(int rows, int cols, bool back_colour_erase)
    : rows_(rows),
      cols_(cols),
      back_colour_erase_(back_colour_erase),
      cells_(static_cast<size_t>(rows * cols)),
      bottom_(rows - 1) {}

// Keeps the part that both sizes have in common, from the top left corner; cells that are new
// start as default ones.
void VtScreen::Resize(int rows, int cols) {
  std::vector<VtCell> cells(static_cast<size_t>(rows * cols));
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c) cells[static_cast<size_t>(r * cols + c)] = At(r, c);
  // Only now may the members change: At, used in the copy above, still needs the old cells and the
  // old width.
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
  // The region goes back to the whole window, as the old margins may lie outside the new one.
  top_ = 0;
  bottom_ = rows - 1;
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols - 1);
  wrap_pending_ = false;
}

// With back_colour_erase_ and a pen on background 4, an erased cell has background 4; without it,
// the default one. Attributes such as reverse are never carried over.
VtCell VtScreen::Erased() const { return VtCell{U' ', Pen{kDefault, back_colour_erase_ ? pen_.bg : kDefault, 0}}; }

std::string VtScreen::RowText(int r) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) AppendUtf8(out, At(r, c).ch);
  return out;
}

// A parameter left out is stored as -1, and 0 counts as left out too: ESC [ A and ESC [ 0 A both
// move up one row.
int VtScreen::Param(size_t i, int fallback) const {
  if (i >= args_.size() || args_[i] <= 0) return fallback;
  return args_[i];
}

// c0 and c1 are both included and are cut to the window, so callers may pass a range that runs
// over the right edge. The row is not checked.
void VtScreen::EraseCells(int r, int c0, int c1) {
  for (int c = std::max(c0, 0); c <= std::min(c1, cols_ - 1); ++c) CellAt(r, c) = Erased();
}

void VtScreen::ScrollUp(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    // From the top down, so that each row is read before it is overwritten.
    for (int r = top; r < bottom; ++r) std::copy_n(&CellAt(r + 1, 0), cols_, &CellAt(r, 0));
    EraseCells(bottom, 0, cols_ - 1);
  }
}

void VtScreen::ScrollDown(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    // From the bottom up, for the same reason as ScrollUp goes down.
    for (int r = bottom; r > top; --r) std::copy_n(&CellAt(r - 1, 0), cols_, &CellAt(r, 0));
    EraseCells(top, 0, cols_ - 1);
  }
}

void VtScreen::LineFeed() {
  wrap_pending_ = false;
  // Only the last row of the region scrolls. A cursor below the region moves down to the window's
  // last row and stays there. The column is kept in either case.
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void VtScreen::Print(char32_t ch) {
  // The wrap put off by the last character happens now that another one follows. Without the
  // delay, writing the bottom right cell would scroll the picture up at once.
  if (wrap_pending_) {
    wrap_pending_ = false;
    col_ = 0;
    LineFeed();
  }
  VtCell& cell = CellAt(row_, col_);
  cell.ch = ch;
  cell.pen = pen_;
  // Kept for ESC [ n b, which repeats it.
  last_ = ch;
  if (col_ == cols_ - 1) {
    wrap_pending_ = true;
  } else {
    ++col_;
  }
}

// The state, the parameters and a half-read UTF-8 character are members, so a sequence may be
// split between two calls.
void VtScreen::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (state_) {
      case State::kGround:
        if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
          // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, U+00E9.
          utf8_ = (utf8_ << 6) | (b & 0x3F);
          if (--utf8_left_ == 0) Print(utf8_);
          continue;
        }
        // Any other byte drops an unfinished character and is then read on its own. A continuation
        // byte that belongs to nothing matches no branch below and shows nothing.
        utf8_left_ = 0;
        if (b == 0x1B) {
          state_ = State::kEsc;
          intermediates_.clear();
        } else if (b == '\r') {
          col_ = 0;
          wrap_pending_ = false;
        } else if (b == '\n' || b == 0x0B || b == 0x0C) {
          LineFeed();
        } else if (b == '\b') {
          if (col_ > 0) --col_;
          wrap_pending_ = false;
        } else if (b == '\t') {
          // Stops stand at every eighth column: from 10 to 16, and in an 80-column window from 75
          // to 79, not 80. The cells passed over are left as they are.
          col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
        } else if (b < 0x20 || b == 0x7F) {
          // BEL, SI, SO and the rest: nothing on screen.
        } else if (b < 0x80) {
          Print(b);
        } else if ((b & 0xE0) == 0xC0) {
          utf8_ = b & 0x1F;
          utf8_left_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
          utf8_ = b & 0x0F;
          utf8_left_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
          utf8_ = b & 0x07;
          utf8_left_ = 3;
        }
        break;
      case State::kEsc:
        if (b == '[') {
          state_ = State::kCsi;
          params_.clear();
          intermediates_.clear();
        } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
          // Window titles and other control strings are swallowed up to BEL or ESC \, so their
          // text does not land on the screen.
          state_ = State::kString;
        } else if (b >= 0x20 && b <= 0x2F) {
          state_ = State::kEscIntermediate;
        } else {
          state_ = State::kGround;
          Esc(static_cast<char>(b));
        }
        break;
      case State::kEscIntermediate:
        // ESC ( B and the like: character sets, taken as ASCII.
        if (b >= 0x30) state_ = State::kGround;
        break;
      case State::kCsi:
        if (b >= 0x30 && b <= 0x3F) {
          params_.push_back(static_cast<char>(b));
        } else if (b >= 0x20 && b <= 0x2F) {
          intermediates_.push_back(static_cast<char>(b));
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::kGround;
          Csi(static_cast<char>(b));
        } else if (b == 0x1B) {
          // An ESC inside a sequence gives that one up and starts a new one.
          state_ = State::kEsc;
        }
        break;
      case State::kString:
        if (b == 0x07) state_ = State::kGround;
        if (b == 0x1B) state_ = State::kStringEsc;
        break;
      case State::kStringEsc:
        state_ = b == '\\' ? State::kGround : State::kString;
        break;
    }
  }
}

void VtScreen::Esc(char c) {
  switch (c) {
    case '7':
      saved_row_ = row_;
      saved_col_ = col_;
      saved_pen_ = pen_;
      break;
    case '8':
      row_ = saved_row_;
      col_ = saved_col_;
      pen_ = saved_pen_;
      wrap_pending_ = false;
      break;
    case 'D':
      LineFeed();
      break;
    case 'E':
      col_ = 0;
      LineFeed();
      break;
    case 'M':
      // The reverse of LineFeed: at the top of the region the text moves down, elsewhere the
      // cursor moves up.
      wrap_pending_ = false;
      if (row_ == top_)
        ScrollDown(top_, bottom_, 1);
      else if (row_ > 0)
        --row_;
      break;
    // A full reset: only the size and the erase rule outlive it.
    case 'c':
      *this = VtScreen(rows_, cols_, back_colour_erase_);
      break;
    default:
      break;  // ESC = and ESC > (keypad modes) and the rest
  }
}

void VtScreen::Csi(char f) {
  args_.clear();
  const bool priv =
      !params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '<' || params_[0] == '=');
  {
    // "1;;5" becomes 1, -1, 5, and "?25" becomes 25, since the mark is neither digit nor
    // separator. The last value is pushed even when there are no parameters, so args_[0] can be
    // read below without a check.
    int v = -1;
    for (char ch : params_) {
      if (ch >= '0' && ch <= '9') {
        v = (v < 0 ? 0 : v * 10) + (ch - '0');
      } else if (ch == ';' || ch == ':') {
        args_.push_back(v);
        v = -1;
      }
    }
    args_.push_back(v);
  }
  if (intermediates_ == " " && f == 'q') cursor_style_ = std::max(0, args_[0]);
  // Without this return, a sequence such as ESC [ ... $ r would be taken for the plain ESC [ r and
  // change the scroll region.
  if (!intermediates_.empty()) return;
  auto clamp_cursor = [&] {
    row_ = std::clamp(row_, 0, rows_ - 1);
    col_ = std::clamp(col_, 0, cols_ - 1);
    wrap_pending_ = false;
  };
  if (priv) {
    if (params_[0] == '?' && f == 'c') cursor_size_ = std::max(0, args_[0]);
    if (f != 'h' && f != 'l') return;
    const bool on = f == 'h';
    for (int mode : args_) {
      if (mode == 25) cursor_visible_ = on;
      if (mode == 1) app_cursor_ = on;
      // One set of cells serves for both screens, so entering and leaving the alternate screen
      // each blank it; the cursor stays.
      if (mode == 1049 || mode == 1047 || mode == 47) {
        for (int r = 0; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
      }
    }
    return;
  }
  switch (f) {
    case 'A':
      row_ -= Param(0, 1);
      // A cursor that starts at or below the top margin stops there: with top_ 5, four up from row
      // 7 ends at 5. One that starts above the margin passes freely, from row 4 two up to 2.
      if (row_ < top_ && row_ + Param(0, 1) >= top_) row_ = std::max(row_, top_);
      clamp_cursor();
      break;
    case 'B':
    case 'e':
      row_ += Param(0, 1);
      clamp_cursor();
      break;
    case 'C':
    case 'a':
      col_ += Param(0, 1);
      clamp_cursor();
      break;
    case 'D':
      col_ -= Param(0, 1);
      clamp_cursor();
      break;
    case 'E':
      row_ += Param(0, 1);
      col_ = 0;
      clamp_cursor();
      break;
    case 'F':
      row_ -= Param(0, 1);
      col_ = 0;
      clamp_cursor();
      break;
    case 'G':
    case '`':
      col_ = Param(0, 1) - 1;
      clamp_cursor();
      break;
    case 'd':
      row_ = Param(0, 1) - 1;
      clamp_cursor();
      break;
    case 'H':
    case 'f':
      // ESC [ 5 ; 10 H goes to row_ 4, col_ 9; with no parameters both fall back to 1, the top
      // left corner.
      row_ = Param(0, 1) - 1;
      col_ = Param(1, 1) - 1;
      clamp_cursor();
      break;
    case 'J': {
      // 0 is a mode of its own here, not a missing count, so Param is not used. The cursor does
      // not move in any mode.
      const int mode = std::max(0, args_[0]);
      if (mode == 0) {
        EraseCells(row_, col_, cols_ - 1);
        for (int r = row_ + 1; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) EraseCells(r, 0, cols_ - 1);
        EraseCells(row_, 0, col_);
      } else {
        for (int r = 0; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
      }
      break;
    }
    case 'K': {
      const int mode = std::max(0, args_[0]);
      if (mode == 0)
        EraseCells(row_, col_, cols_ - 1);
      else if (mode == 1)
        EraseCells(row_, 0, col_);
      else
        EraseCells(row_, 0, cols_ - 1);
      break;
    }
    case 'X':
      EraseCells(row_, col_, col_ + Param(0, 1) - 1);
      break;
    case '@': {
      const int n = Param(0, 1);
      // From the right edge leftwards, so that each cell is read before it is overwritten. At
      // column 5 with n 2, cell 7 takes cell 5 last, and 5 and 6 are then erased.
      for (int c = cols_ - 1; c >= col_ + n; --c) CellAt(row_, c) = CellAt(row_, c - n);
      EraseCells(row_, col_, std::min(cols_ - 1, col_ + n - 1));
      break;
    }
    case 'P': {
      const int n = Param(0, 1);
      // Left to right here, as cells move left; those whose source would lie past the edge come in
      // erased.
      for (int c = col_; c < cols_; ++c) CellAt(row_, c) = c + n < cols_ ? CellAt(row_, c + n) : Erased();
      break;
    }
    case 'L':
      // Rows from the cursor to the bottom margin move, those above stay; outside the region
      // nothing happens.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, Param(0, 1));
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, Param(0, 1));
      break;
    case 'S':
      ScrollUp(top_, bottom_, Param(0, 1));
      break;
    case 'T':
      ScrollDown(top_, bottom_, Param(0, 1));
      break;
    case 'b':
      // Through Print, so repeated characters wrap, scroll and take the current pen like typed
      // ones.
      for (int k = Param(0, 1); k > 0; --k) Print(last_);
      break;
    case 'r':
      top_ = Param(0, 1) - 1;
      bottom_ = Param(1, rows_) - 1;
      // "5;10" gives rows 4 to 9. A region of fewer than two rows or one past the window, such as
      // "10;5", becomes the whole window.
      if (top_ >= bottom_ || bottom_ >= rows_) {
        top_ = 0;
        bottom_ = rows_ - 1;
      }
      row_ = 0;
      col_ = 0;
      wrap_pending_ = false;
      break;
    case 's':
      // The same places that ESC 7 uses, but the pen is not saved.
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    case 'u':
      row_ = saved_row_;
      col_ = saved_col_;
      wrap_pending_ = false;
      break;
    case 'm':
      Sgr();
      break;
    default:
      break;
  }
}

void VtScreen::Sgr() {
  for (size_t i = 0; i < args_.size(); ++i) {
    // An empty parameter counts as 0, so ESC [ m resets the pen. Codes act in order, and 90 to 97
    // give the same numbers 8 to 15 as 38;5;8 to 38;5;15.
    const int a = std::max(0, args_[i]);
    if (a == 0)
      pen_ = Pen{};
    else if (a == 1)
      pen_.attrs |= kBold;
    else if (a == 2)
      pen_.attrs |= kDim;
    else if (a == 3)
      pen_.attrs |= kItalic;
    else if (a == 4)
      pen_.attrs |= kUnderline;
    else if (a == 5 || a == 6)
      pen_.attrs |= kBlink;
    else if (a == 7)
      pen_.attrs |= kReverse;
    else if (a == 22)
      pen_.attrs &= static_cast<uint8_t>(~(kBold | kDim));
    else if (a == 23)
      pen_.attrs &= static_cast<uint8_t>(~kItalic);
    else if (a == 24)
      pen_.attrs &= static_cast<uint8_t>(~kUnderline);
    else if (a == 25)
      pen_.attrs &= static_cast<uint8_t>(~kBlink);
    else if (a == 27)
      pen_.attrs &= static_cast<uint8_t>(~kReverse);
    else if (a >= 30 && a <= 37)
      pen_.fg = a - 30;
    else if (a >= 40 && a <= 47)
      pen_.bg = a - 40;
    else if (a >= 90 && a <= 97)
      pen_.fg = a - 90 + 8;
    else if (a >= 100 && a <= 107)
      pen_.bg = a - 100 + 8;
    else if (a == 39)
      pen_.fg = kDefault;
    else if (a == 49)
      pen_.bg = kDefault;
    else if (a == 38 || a == 48) {
      // Stays the default when the parameters that should follow are missing. Otherwise i skips
      // those used, so that they are not read again as codes of their own.
      int colour = kDefault;
      if (i + 2 < args_.size() && args_[i + 1] == 5) {
        colour = args_[i + 2];
        i += 2;
      } else if (i + 4 < args_.size() && args_[i + 1] == 2) {
        // Direct colours start at 256, clear of the palette's 0 to 255: 38;2;0;0;255 gives 511.
        colour = 256 + args_[i + 2] * 65536 + args_[i + 3] * 256 + args_[i + 4];
        i += 4;
      }
      (a == 38 ? pen_.fg : pen_.bg) = colour;
    }
  }
}

}  // namespace orvan::test
