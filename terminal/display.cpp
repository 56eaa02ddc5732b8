#include "terminal/display.h"

#include <algorithm>
#include <string_view>

namespace orvan {

void Display::Resize(int rows, int cols) {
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
    if (!notice_shown_) {
      const std::string size = "This one is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ".";
      std::string_view lines[] = {"ORVAN needs a terminal of 80 x 25 or more.", size};
      // Cut to the window: a longer line would wrap onto the next.
      for (std::string_view& line : lines) line = line.substr(0, static_cast<size_t>(std::max(cols_, 0)));
      writer_.ShowNotice(std::span(lines, static_cast<size_t>(std::clamp(rows_, 0, 2))), out);
      notice_shown_ = true;
    }
  } else {
    notice_shown_ = false;
    writer_.Render(screen, out);
  }
}

}  // namespace orvan
