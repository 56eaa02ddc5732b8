#include "text/utf16.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvan {
namespace {

TEST(Utf16Decoder, CharactersComeWholeFromPiecesOfAnyLength) {
  struct Case {
    const char* name;
    bool big_endian;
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
    decoder.Finish(out);
    EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace
}  // namespace orvan
