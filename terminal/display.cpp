/*
 * Picks, for each frame, the program's screen or a size notice, and remembers whether the notice
 * is already up.
 */
#include "terminal/display.h"

#include <string_view>

namespace orvan {

void Display::Resize(int rows, int cols) {
  // An unchanged size keeps what the writer knows, so no full repaint follows.
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  // The terminal may have redrawn, cut or moved what it showed.
  Invalidate();
}

void Display::Invalidate() {
  writer_.Invalidate();
  notice_shown_ = false;
}

void Display::Present(const Screen& screen, std::string& out) {
  if (TooSmall()) {
    // Written once per size, since Resize clears the flag.
    if (!notice_shown_) {
      const std::string size = "This one is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ".";
      const std::string_view lines[] = {"ORVAN needs a terminal of 80 x 25 or more.", size};
      writer_.ShowNotice(lines, rows_, cols_, out);
      notice_shown_ = true;
    }
  } else {
    notice_shown_ = false;
    writer_.Render(screen, out);
  }
}

}  // namespace orvan
