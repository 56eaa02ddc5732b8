#pragma once
// Painting by absolute position: the colour pairs of the program and a
// paint-table walker, so a screen is one table and one loop.
#include <span>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace orvan {

namespace colours {
constexpr Colour kNormal{7, 0};   // normal text
constexpr Colour kBright{15, 0};  // values and highlighted letters
constexpr Colour kReverse{0, 7};  // the card count; the panels of the fixed screens
constexpr Colour kBlink{31, 0};   // blinking bright white
constexpr Colour kBlack{0, 0};
constexpr Colour kGreyPanel{7, 7};
constexpr Colour kBlinkOnGrey{16, 7};  // blinking black on light grey
}  // namespace colours

struct PaintStep {
  int row;
  int col;
  Colour colour;
  std::string_view text;
};

// Paints each step in order: cursor to (row, col), colour, text.
inline void Paint(Screen& s, std::span<const PaintStep> steps) {
  for (const PaintStep& p : steps) s.PrintAt(p.row, p.col, p.text, p.colour);
}
// A star, `blanks` blanks and a star: the blinking frame that marks prompts
// and notices.
inline std::string StarFrame(int blanks) {
  std::string frame(static_cast<size_t>(blanks) + 2, ' ');
  frame.front() = frame.back() = '*';
  return frame;
}

inline void Paint(Screen& s, int row, int col, Colour c, std::string_view text) { s.PrintAt(row, col, text, c); }

}  // namespace orvan
