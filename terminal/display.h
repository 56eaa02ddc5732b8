#pragma once
// What the terminal shows of the program: the screen value in its top-left
// corner, by difference, while the window holds 80 x 25; a notice asking
// for more room while it is smaller. A change of size repaints everything.
#include <string>

#include "terminal/screen.h"
#include "terminal/screen_writer.h"

namespace orvan {

class Display {
 public:
  explicit Display(TerminalCaps caps) : writer_(std::move(caps)) {}

  // The window's size in rows and columns.
  void Resize(int rows, int cols);
  // What the terminal shows is unknown (it was reset, or another program
  // drew on it): the next frame repaints everything.
  void Invalidate();
  int Rows() const { return rows_; }
  bool TooSmall() const { return rows_ < kRows || cols_ < kCols; }
  // Appends the bytes that bring the terminal up to date: the screen
  // value's changes, or the size notice the first time it is due.
  void Present(const Screen& screen, std::string& out);

 private:
  ScreenWriter writer_;
  int rows_ = kRows, cols_ = kCols;
  bool notice_shown_ = false;
};

}  // namespace orvan
