#include "bench/minimum_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace bench {

using orvan::Utf8Length;
using orvan::test::kDefault;
using orvan::test::kItalic;
using orvan::test::Pen;
using orvan::test::VtCell;
using orvan::test::VtScreen;

namespace {

size_t Digits(int n) { return std::to_string(n).size(); }

// "ESC [ row ; col H".
size_t CupLength(int r, int c) { return 4 + Digits(r + 1) + Digits(c + 1); }

// The shortest move from one cell to another: a cursor address, or a
// relative move (backspaces, ESC [ n C/D/A/B, CR LF) where that is shorter.
size_t MoveLength(int r0, int c0, int r1, int c1) {
  if (r0 == r1 && c0 == c1) return 0;
  size_t best = CupLength(r1, c1);
  auto rel = [](int n) { return n == 1 ? size_t{3} : 3 + Digits(n); };
  if (r0 == r1) best = std::min(best, c1 > c0 ? rel(c1 - c0) : std::min(rel(c0 - c1), static_cast<size_t>(c0 - c1)));
  if (c0 == c1) best = std::min(best, rel(std::abs(r1 - r0)));
  if (c1 == 0 && r1 == r0 + 1) best = std::min(best, size_t{2});
  if (c1 == 0 && r1 == r0) best = std::min(best, size_t{1});
  return best;
}

// One SGR parameter list entry for a colour: 3n / 9n / 38;5;n / 39.
size_t ColourParamLength(int colour, bool bg) {
  if (colour == kDefault) return 2;
  if (colour < 8) return 2;
  if (colour < 16) return bg ? 3 : 2;
  return 5 + Digits(colour);
}

// The shortest single SGR that turns pen `from` into pen `to`.
size_t SgrLength(const Pen& from, const Pen& to) {
  std::vector<size_t> params;
  const bool drops = (from.attrs & ~to.attrs) != 0;
  const Pen base = drops ? Pen{} : from;
  if (drops) params.push_back(0);  // "0" or empty, counted as one byte
  for (uint8_t a = 1; a != 0 && a <= kItalic; a = static_cast<uint8_t>(a << 1))
    if ((to.attrs & a) && !(base.attrs & a)) params.push_back(1);
  if (to.fg != base.fg) params.push_back(ColourParamLength(to.fg, false));
  if (to.bg != base.bg) params.push_back(ColourParamLength(to.bg, true));
  if (params.empty()) return 0;
  size_t n = 3 + params.size() - 1;  // ESC [ ... m and the separators
  for (size_t p : params) n += p;
  return n;
}

}  // namespace

size_t ChangedCells(const VtScreen& before, const VtScreen& after) {
  size_t n = 0;
  for (int r = 0; r < after.rows(); ++r)
    for (int c = 0; c < after.cols(); ++c) n += before.At(r, c) == after.At(r, c) ? 0 : 1;
  return n;
}

size_t MinimumBytes(const VtScreen& before, const VtScreen& after) {
  size_t bytes = 0;
  Pen pen = before.pen();
  int at_r = before.CursorRow(), at_c = before.CursorCol();
  for (int r = 0; r < after.rows(); ++r) {
    bool in_run = false;
    for (int c = 0; c < after.cols(); ++c) {
      const VtCell& cell = after.At(r, c);
      if (before.At(r, c) == cell) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += MoveLength(at_r, at_c, r, c);
      in_run = true;
      at_r = r;
      at_c = std::min(c + 1, after.cols() - 1);
      if (!(cell.pen == pen)) {
        bytes += SgrLength(pen, cell.pen);
        pen = cell.pen;
      }
      bytes += Utf8Length(cell.ch);
    }
  }
  if (after.CursorVisible() != before.CursorVisible()) bytes += 6;  // ESC [ ? 2 5 h/l
  if (after.CursorStyle() != before.CursorStyle()) bytes += 5;      // ESC [ n SP q
  if (after.CursorVisible()) bytes += MoveLength(at_r, at_c, after.CursorRow(), after.CursorCol());
  return bytes;
}

}  // namespace bench
