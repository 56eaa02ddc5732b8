#pragma once
// The telephone screens are drawn on light grey. Key letters are painted a
// second time in the key colour, which is the same black on grey, so they
// do not stand out.
#include "terminal/screen.h"

namespace orvan::telephone_colours {
constexpr Colour kText{0, 7};
constexpr Colour kKey{0, 7};
constexpr Colour kStar{16, 7};  // blinking black on grey
constexpr Colour kPlain{7, 7};  // grey on grey: a box that wipes its rows
constexpr int kSingleLine = 1;
}  // namespace orvan::telephone_colours
