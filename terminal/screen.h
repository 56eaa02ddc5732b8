#pragma once
// The program's 80 x 25 text screen as a value. The program paints it; the
// terminal backend and the tests only read it.
//
// Writing follows the text-mode rules the program was built for, with one
// change: nothing ever scrolls.
//  - A write that passes column 80 goes on at column 1 of the next row. On
//    row 25 the characters past column 80 are dropped.
//  - A line end moves the cursor to column 1 of the next row; on row 25 it
//    moves it to column 1 of row 25. A line end right after a write that
//    filled column 80 advances only once, as the wrap already did.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvan {

constexpr int kRows = 25;
constexpr int kCols = 80;

// A colour pair of the 16-colour text scheme: foreground 0-31 (16 and up
// blinks, showing foreground - 16) on background 0-7.
struct Colour {
  uint8_t fg = 7;
  uint8_t bg = 0;
  friend bool operator==(Colour, Colour) = default;
};

struct Cell {
  uint8_t ch = 0;  // code page 437
  Colour colour{};
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cursor shape is the first and last scan line of the 8-line cell.
struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = true;
  int first_line = 6;
  int last_line = 7;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class Screen {
 public:
  Screen();

  // Positions are 1-based; out-of-range values are clamped onto the screen.
  void Locate(int row, int col);
  int Row() const { return row_; }
  int Col() const { return col_ > kCols ? kCols : col_; }

  void SetColour(int fg, int bg);
  void SetColour(Colour c) { SetColour(c.fg, c.bg); }
  Colour CurrentColour() const { return colour_; }

  // Writes code page 437 bytes at the cursor in the current colour.
  void Print(std::string_view text, bool line_end = false);
  void PrintAt(int row, int col, std::string_view text, Colour c) {
    Locate(row, col);
    SetColour(c);
    Print(text);
  }
  void LineEnd();
  // Clears the whole screen to blanks in the current colour, cursor home.
  void Clear();

  void ShowCursor(bool visible) { cursor_.visible = visible; }
  void SetCursorShape(int first_line, int last_line);
  CursorState Cursor() const;

  // Reading, for the backends and the tests.
  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The characters of `len` cells from (row, col), code 0 read as a blank.
  std::string Text(int row, int col, int len) const;
  std::string RowText(int row) const { return Text(row, 1, kCols); }
  // Bumped by every change, so a backend can tell whether to repaint.
  uint64_t Version() const { return version_; }
  // The version at the last change of a cell of the row: a backend that saw
  // this screen value (the same Identity) at that stamp need not look at
  // the row again. Every screen value, copies included, has an identity of
  // its own.
  uint64_t RowStamp(int row) const { return row_stamp_[static_cast<size_t>(row - 1)]; }
  uint64_t Identity() const { return identity_.value; }

 private:
  struct UniqueNumber {
    uint64_t value = Next();
    UniqueNumber() = default;
    UniqueNumber(const UniqueNumber&) : value(Next()) {}
    UniqueNumber& operator=(const UniqueNumber&) {
      value = Next();
      return *this;
    }
    static uint64_t Next();
  };
  void Put(uint8_t ch);

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  std::array<uint64_t, kRows> row_stamp_{};
  UniqueNumber identity_;
  int row_ = 1;
  int col_ = 1;  // may be kCols + 1 after a write that filled the last column
  Colour colour_{};
  CursorState cursor_{};
  uint64_t version_ = 0;
};

}  // namespace orvan
