#pragma once
// A small terminal emulator for the tests and the benchmark: it follows what
// a program writes to an xterm-like terminal (cursor moves, erases,
// scrolling, colours and attributes, UTF-8, the cursor's visibility and
// shape) closely enough to compare every cell with what the program meant
// to show.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::test {

// Colours: 0-255, or kDefault (the terminal's own).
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
  // `back_colour_erase`: erased cells take the current background (terminfo
  // bce), as in xterm and tmux; otherwise the terminal's own colours.
  VtScreen(int rows, int cols, bool back_colour_erase = true);
  void Feed(std::string_view bytes);
  // The window changes size: what fits stays, new cells are blank in the
  // terminal's own colours, the cursor stays on screen.
  void Resize(int rows, int cols);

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
  // The Linux console's cursor size, the last ESC [ ? n c: 0 the default
  // underline, 1 none, 2 underline, up to 6 and beyond (8) a full block.
  int CursorSize() const { return cursor_size_; }

 private:
  void Print(char32_t ch);
  void Csi(char final_byte);
  void Sgr();
  void Esc(char c);
  void LineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void EraseCells(int r, int c0, int c1);
  VtCell Erased() const;
  int Param(size_t i, int fallback) const;
  VtCell& CellAt(int r, int c) { return cells_[static_cast<size_t>(r * cols_ + c)]; }

  int rows_, cols_;
  bool back_colour_erase_;
  std::vector<VtCell> cells_;
  int row_ = 0, col_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0, bottom_;
  Pen pen_;
  char32_t last_ = U' ';
  bool cursor_visible_ = true;
  bool app_cursor_ = false;
  int cursor_style_ = 0;
  int cursor_size_ = 0;
  int saved_row_ = 0, saved_col_ = 0;
  Pen saved_pen_;

  enum class State { kGround, kEsc, kEscIntermediate, kCsi, kString, kStringEsc } state_ = State::kGround;
  std::string params_;
  std::string intermediates_;
  std::vector<int> args_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

}  // namespace orvan::test
