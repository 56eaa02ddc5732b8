/*
 * Compares a run of cells with the expected text and, in the second overload, with one expected
 * colour; a failure message names the place and both values.
 */
#include "terminal/testing/screen_checks.h"

#include <string>

namespace orvan::test {

::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text) {
  std::string shown = s.Text(row, col, static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << ", column " << col << " shows \"" << shown
                                       << "\", expected \"" << text << "\"";
}

::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text, Colour colour) {
  // The text goes first, so that wrong text is not reported as a wrong colour.
  auto r = ShowsAt(s, row, col, text);
  if (!r) return r;
  // One cell for each byte of the text: "File" at column 5 checks columns 5 to 8.
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    Colour c = s.At(row, col + i).colour;
    if (c != colour)
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << col + i << " has colour " << int(c.fg) << " on " << int(c.bg)
             << ", expected " << int(colour.fg) << " on " << int(colour.bg);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvan::test
