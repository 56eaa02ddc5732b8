/*
 * Checks that code page 437 bytes survive the trip to their characters and back, and that the
 * UTF-8 conversions agree with the character table for every byte.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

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

TEST(Cp437, EveryByteInUtf8IsTheCharacterItShows) {
  std::string all;
  for (int b = 0; b < 0x100; ++b) {
    std::string expected;
    AppendUtf8(expected, Cp437ToUnicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(Cp437Utf8(static_cast<uint8_t>(b)), expected) << b;
    all.push_back(static_cast<char>(b));
  }
  const std::string text = Cp437ToUtf8(all);
  bool invalid = false;
  const std::u32string back = DecodeUtf8(text, &invalid);
  EXPECT_FALSE(invalid);
  // One character comes out for each byte put in, so an index into the decoded text is the byte
  // value itself.
  ASSERT_EQ(back.size(), 256u);
  // The zero byte shows as a blank, so it decodes to a space and not to U+0000.
  EXPECT_EQ(back[0x00], U' ');
  EXPECT_EQ(back[0x82], U'\u00E9');
  EXPECT_EQ(back[0xC9], U'\u2554');
  EXPECT_EQ(back[0xFF], U'\u00A0');
}

}  // namespace
}  // namespace orvan
