#pragma once
// Whole screen rows for the telephone screen tests: the screen's row with
// the single-line box characters drawn as + - |, and expected rows built
// from (column, text) pieces on blanks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/screen.h"

namespace orvan::test {

inline std::string Sketch(const Screen& s, int row) {
  std::string text = s.RowText(row);
  for (char& c : text) {
    switch (static_cast<unsigned char>(c)) {
      case 218:
      case 191:
      case 192:
      case 217:
        c = '+';
        break;
      case 196:
        c = '-';
        break;
      case 179:
        c = '|';
        break;
      default:
        break;
    }
  }
  return text;
}

using Pieces = std::initializer_list<std::pair<int, std::string_view>>;

inline std::string RowOf(Pieces pieces) {
  std::string row(80, ' ');
  for (const auto& [col, text] : pieces) row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

// The edge of a box from column `col`, `width` wide.
inline std::string Edge(int width) { return "+" + std::string(static_cast<size_t>(width - 2), '-') + "+"; }

// A row inside the telephone screen's large box (columns 14 to 68).
inline std::string Framed(Pieces pieces) {
  std::string row = RowOf(pieces);
  row[13] = '|';
  row[67] = '|';
  return row;
}

inline void ExpectRows(const Screen& s, const std::vector<std::pair<int, std::string>>& rows) {
  for (const auto& [row, text] : rows) EXPECT_EQ(Sketch(s, row), text) << "row " << row;
}

}  // namespace orvan::test
