#pragma once
// A small terminal emulator for the benchmark: it follows what a program
// writes to an xterm-like terminal (cursor moves, erases, scrolling, colours
// and attributes, UTF-8) closely enough to tell which cells a key changed,
// and prices the least output that would have made that change.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Colours: 0-255, or kDefault.
constexpr int kDefault = -1;
enum Attr : uint8_t { kBold = 1, kBlink = 2, kReverse = 4, kUnderline = 8, kDim = 16, kItalic = 32 };

struct Pen {
  int fg = kDefault;
  int bg = kDefault;
  uint8_t attrs = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct VtCell {
  char32_t ch = U' ';
  Pen pen;
  friend bool operator==(const VtCell&, const VtCell&) = default;
};

class VtScreen {
 public:
  VtScreen(int rows, int cols);
  void Feed(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const VtCell& At(int r, int c) const { return cells_[static_cast<size_t>(r * cols_ + c)]; }
  std::string RowText(int r) const;  // UTF-8, trailing blanks kept
  bool CursorVisible() const { return cursor_visible_; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  const Pen& pen() const { return pen_; }
  // Cursor keys in application mode (DECCKM): they send ESC O x, not ESC [ x.
  bool AppCursorKeys() const { return app_cursor_; }
  int CursorStyle() const { return cursor_style_; }  // the last ESC [ n SP q

 private:
  void Print(char32_t ch);
  void Csi(char final_byte);
  void Sgr();
  void Esc(char c);
  void LineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void EraseCells(int r, int c0, int c1);
  int Param(size_t i, int fallback) const;
  VtCell& CellAt(int r, int c) { return cells_[static_cast<size_t>(r * cols_ + c)]; }

  int rows_, cols_;
  std::vector<VtCell> cells_;
  int row_ = 0, col_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0, bottom_;
  Pen pen_;
  char32_t last_ = U' ';
  bool cursor_visible_ = true;
  bool app_cursor_ = false;
  int cursor_style_ = 0;
  int saved_row_ = 0, saved_col_ = 0;
  Pen saved_pen_;

  enum class State { kGround, kEsc, kEscIntermediate, kCsi, kString, kStringEsc } state_ = State::kGround;
  std::string params_;
  std::string intermediates_;
  std::vector<int> args_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

// The least bytes that take the terminal from `before` to `after`: one
// cursor move per run of changed cells (the shorter of a cursor address and
// a relative move from where the cursor was), the characters' UTF-8 bytes,
// one SGR wherever the pen changes along the changed cells (starting from
// the pen `before` was left with), and the visible cursor's move and a
// change of its visibility or shape.
size_t MinimumBytes(const VtScreen& before, const VtScreen& after);
size_t ChangedCells(const VtScreen& before, const VtScreen& after);

}  // namespace bench
