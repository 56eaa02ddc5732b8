/*
 * Builds a box from line characters as one string per row, printed from the top down, then adds an
 * optional shadow in its own colour.
 */
#include "ui/draw_box.h"

#include <string>

namespace orvan {

void DrawBox(Screen& s, int Row, int Col, int Width, int Height, int Fg, int Bg, int ShadowFg, int ShadowBg, int Style,
             int Shadow, int Shade) {
  const bool dbl = Style == 2;
  const char tl = static_cast<char>(dbl ? 201 : 218), tr = static_cast<char>(dbl ? 187 : 191);
  const char bl = static_cast<char>(dbl ? 200 : 192), br = static_cast<char>(dbl ? 188 : 217);
  const char hz = static_cast<char>(dbl ? 205 : 196), vt = static_cast<char>(dbl ? 186 : 179);
  // A width of 2 or less has no inner cells; the test also keeps a negative difference from
  // becoming a huge size_t.
  const size_t inner = Width > 2 ? static_cast<size_t>(Width - 2) : 0;

  s.SetColour(Fg, Bg);
  s.Locate(Row, Col);
  s.Print(std::string(1, tl) + std::string(inner, hz) + std::string(1, tr));
  const std::string middle = std::string(1, vt) + std::string(inner, '\0') + std::string(1, vt);
  for (int k = 1; k <= Height - 2; ++k) {
    s.Locate(Row + k, Col);
    s.Print(middle);
  }
  s.Locate(Row + Height - 2, Col);
  s.Print(std::string(1, bl) + std::string(inner, hz) + std::string(1, br));

  if (Shadow != 0) {
    static constexpr unsigned char kShades[] = {178, 177, 176, 219};
    const char shade = static_cast<char>(kShades[(Shade >= 1 && Shade <= 4) ? Shade - 1 : 0]);
    s.SetColour(ShadowFg, ShadowBg);
    for (int r = Row + 1; r <= Row + Height - 1; ++r) {
      s.Locate(r, Col + Width);
      s.Print(std::string(1, shade));
    }
    // Starts one column in and ends at Col + Width, where it meets the side strip. Row 4 and
    // Height 8 put the bottom edge on row 10 and this strip on row 11.
    s.Locate(Row + Height - 1, Col + 1);
    s.Print(std::string(static_cast<size_t>(Width), shade));
  }
}

}  // namespace orvan
