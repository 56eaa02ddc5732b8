#include "text/cp437.h"

#include <gtest/gtest.h>

namespace orvan {
namespace {

TEST(Cp437, EveryPrintableByteComesBackFromItsCharacter) {
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;  // the house picture is no key
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);          // a look-alike
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), std::nullopt);  // the picture of 0x01 is no Ctrl-A
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);
}

}  // namespace
}  // namespace orvan
