/*
 * Checks the decoder and the byte order guess on tables of hand-made byte strings. The decoder
 * cases feed their pieces in order to one decoder and then call Finish, comparing either the whole
 * output or the offset it returns. Strings that hold zero bytes are built with an explicit length,
 * since a plain literal would end at its first zero.
 */
#include "text/utf16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvan {
namespace {

TEST(Utf16Decoder, CharactersComeWholeFromPiecesOfAnyLength) {
  struct Case {
    const char* name;
    bool big_endian;
    // Cuts inside a unit or a pair test the state kept between calls: D8, 3D DE and 00 make the
    // units D83D and DE00. Some literals are split before an "a", which would otherwise be read as
    // one more hex digit of the escape.
    std::vector<std::string> pieces;
    std::string utf8;
  } cases[] = {
      {"ASCII, little-endian", false, {std::string("A\0b\0", 4)}, "Ab"},
      {"ASCII, big-endian", true, {std::string("\0A\0b", 4)}, "Ab"},
      {"a letter and a sign", false, {std::string("\xe9\x00\xac\x20", 4)}, "\xc3\xa9\xe2\x82\xac"},
      {"a unit cut between pieces", false, {"\xe9", std::string("\0", 1)}, "\xc3\xa9"},
      {"a surrogate pair cut three ways", true, {"\xd8", "\x3d\xde", std::string("\0", 1)}, "\xf0\x9f\x98\x80"},
      {"a low surrogate alone",
       false,
       {std::string("\x00\xdc"
                    "a\0",
                    4)},
       "\xef\xbf\xbd"
       "a"},
      {"a high surrogate before a letter",
       false,
       {std::string("\x3d\xd8"
                    "a\0",
                    4)},
       "\xef\xbf\xbd"
       "a"},
      {"a high surrogate at the end", false, {"\x3d\xd8"}, "\xef\xbf\xbd"},
      {"a byte alone at the end", false, {std::string("a\0b", 3)}, "a\xef\xbf\xbd"},
      {"zero and a line end", false, {std::string("\0\0\r\0\n\0", 6)}, std::string("\0\r\n", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf16Decoder decoder(c.big_endian);
    std::string out;
    for (const std::string& piece : c.pieces) decoder.Decode(piece, out);
    // Without this call a high surrogate or a byte left at the end would give no U+FFFD.
    decoder.Finish(out);
    EXPECT_EQ(out, c.utf8);
  }
}

// The end tells where a broken last unit began, in bytes from the first.
TEST(Utf16Decoder, TheEndTellsWhereABrokenLastUnitBegan) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    // Offsets run across the pieces: "c" after four bytes is at 4. A high surrogate followed by a
    // lone byte reports the surrogate's start, 2, not the byte's.
    std::optional<size_t> broken;
  } cases[] = {
      {"whole", {std::string("a\0b\0", 4)}, std::nullopt},
      {"a byte alone", {std::string("a\0b\0", 4), "c"}, 4},
      {"a high surrogate alone", {std::string("a\0", 2), "\x3d", "\xd8"}, 2},
      {"a high surrogate and a byte", {std::string("a\0\x3d\xd8x", 5)}, 2},
      {"a pair", {std::string("\x3d\xd8\x00\xde", 4)}, std::nullopt},
  };
  for (const Case& c : cases) {
    Utf16Decoder decoder(false);
    std::string out;
    for (const std::string& piece : c.pieces) decoder.Decode(piece, out);
    EXPECT_EQ(decoder.Finish(out), c.broken) << c.name;
  }
}

TEST(Utf16Guess, TheZeroBytesOfAsciiTellUtf16WithoutAMark) {
  struct Case {
    const char* name;
    std::string head;
    // Three of four units with a zero byte are enough, one of three is not. An odd last byte
    // belongs to no unit and is ignored.
    Utf16Order order;
  } cases[] = {
      {"little-endian", std::string("N\0a\0m\0e\0", 8), Utf16Order::kLittleEndian},
      {"big-endian", std::string("\0N\0a\0m\0e", 8), Utf16Order::kBigEndian},
      {"with letters beyond Latin-1", std::string("N\0\xac\x20m\0e\0", 8), Utf16Order::kLittleEndian},
      {"an odd byte at the end", std::string("N\0a\0m", 5), Utf16Order::kLittleEndian},
      {"UTF-8", "Name,Phone", Utf16Order::kNone},
      {"UTF-32 without a mark", std::string("N\0\0\0a\0\0\0", 8), Utf16Order::kNone},
      {"too short", std::string("N\0", 2), Utf16Order::kNone},
      {"a zero now and then", std::string("Na\0me,Pho", 9), Utf16Order::kNone},
      {"mostly beyond Latin-1", std::string("\x42\x30\x44\x30N\0", 6), Utf16Order::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(GuessUtf16(c.head), c.order) << c.name;
}

}  // namespace
}  // namespace orvan
