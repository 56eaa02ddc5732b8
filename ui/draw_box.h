#pragma once
#include "terminal/screen.h"

namespace orvan {

// A framed box. A box of height h covers rows Row to Row + h - 2: the
// bottom edge replaces the last interior row. Style 2 is a double line, any
// other a single line. Leaves the colour at Fg on Bg (the shadow colour when
// a shadow was drawn).
void DrawBox(Screen& s, int Row, int Col, int Width, int Height, int Fg, int Bg, int ShadowFg, int ShadowBg, int Style,
             int Shadow, int Shade);

// The form every caller uses: no shadow.
inline void DrawBox(Screen& s, int row, int col, int width, int height, Colour c, int style) {
  DrawBox(s, row, col, width, height, c.fg, c.bg, 0, 0, style, 0, 0);
}

}  // namespace orvan
