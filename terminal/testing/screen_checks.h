#pragma once
// Screen checks that read like the screen tables: row, column, text and,
// where colour is the point, the colour of every cell of the text.
#include <gtest/gtest.h>

#include <string_view>

#include "terminal/screen.h"

namespace orvan::test {

::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text);
::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text, Colour colour);

}  // namespace orvan::test
