/*
 * Walks a paint table in order, printing each step through Screen::PrintAt.
 */
#include "ui/paint.h"

namespace orvan {

void Paint(Screen& s, std::span<const PaintStep> steps) {
  for (const PaintStep& p : steps) s.PrintAt(p.row, p.col, p.text, p.colour);
}

}  // namespace orvan
