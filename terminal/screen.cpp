/*
 * Keeps the text screen as a grid of cells painted through a cursor. Print sends each byte to Put,
 * which wraps late and stamps a row from the shared version counter only when a cell differs.
 * Readers compare those stamps to skip unchanged rows.
 */
#include "terminal/screen.h"

#include <algorithm>
#include <atomic>

namespace orvan {

uint64_t Screen::UniqueNumber::Next() {
  // Atomic, so screens created on different threads still get distinct numbers.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

Screen::Screen() {
  for (auto& row : cells_) row.fill(Cell{' ', Colour{7, 0}});
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  ++version_;
}

void Screen::SetColour(int fg, int bg) {
  // Masking wraps instead of clamping: foreground 33 becomes 1.
  colour_ = Colour{static_cast<uint8_t>(fg & 31), static_cast<uint8_t>(bg & 7)};
}

void Screen::Put(uint8_t ch) {
  // Filling column 80 leaves col_ at 81; the wrap waits for the next byte, so a LineEnd or Locate
  // in between replaces it.
  if (col_ > kCols) {
    if (row_ == kRows) return;  // nothing scrolls: the rest of the bottom row is dropped
    ++row_;
    col_ = 1;
  }
  Cell& cell = cells_[row_ - 1][col_ - 1];
  const Cell next{ch, colour_};
  if (!(cell == next)) {
    cell = next;
    row_stamp_[static_cast<size_t>(row_ - 1)] = ++version_;
  }
  ++col_;
}

void Screen::Print(std::string_view text, bool line_end) {
  for (char c : text) Put(static_cast<uint8_t>(c));
  if (line_end) LineEnd();
  ++version_;
}

void Screen::LineEnd() {
  if (row_ < kRows) ++row_;
  col_ = 1;
  ++version_;
}

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{' ', colour_});
  // Stamps every row, even one already blank.
  row_stamp_.fill(++version_);
  row_ = col_ = 1;
}

void Screen::SetCursorShape(int first_line, int last_line) {
  cursor_.first_line = std::clamp(first_line, 0, 7);
  cursor_.last_line = std::clamp(last_line, 0, 7);
  ++version_;
}

CursorState Screen::Cursor() const {
  CursorState c = cursor_;
  c.row = row_;
  c.col = Col();
  return c;
}

std::string Screen::Text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= kCols; ++c) {
    uint8_t ch = At(row, c).ch;
    out.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
  }
  return out;
}

}  // namespace orvan
