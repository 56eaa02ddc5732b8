/*
 * Runs ShowControls over terminal sequences, lone control characters and broken UTF-8, and
 * compares each result with its expected text. Each result is then decoded again to check that it
 * is whole UTF-8 with no control character left.
 */
#include "text/show_controls.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace orvan {
namespace {

TEST(ShowControls, EveryControlCharacterIsShownAndTheRestKept) {
  struct Case {
    const char* name;
    // A std::string and not a char pointer, because one case holds a zero byte that would end a C
    // string early.
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text and letters", "Caf\xc3\xa9 \xe2\x98\x8e 12-34", "Caf\xc3\xa9 \xe2\x98\x8e 12-34"},
      {"a colour change", "\x1b[41mX.EMAIL", "^[[41mX.EMAIL"},
      {"a window title", "\x1b]0;owned\x07", "^[]0;owned^G"},
      {"a clipboard write", "\x1b]52;c;aGk=\x1b\\", "^[]52;c;aGk=^[\\"},
      {"zero, tab, line breaks, DEL", std::string("a\0b\tc\r\nd\x7f", 9), "a^@b^Ic^M^Jd^?"},
      {"C1 CSI and OSC as UTF-8",
       "\xc2\x9b"
       "2J \xc2\x9d"
       "0;t\xc2\x9c",
       "\\x9b"
       "2J \\x9d"
       "0;t\\x9c"},
      {"C1 CSI as a lone byte",
       "\x9b"
       "2J",
       "\\x9b"
       "2J"},
      {"bytes of no character", "\xff\xfe\xc3 \xed\xa0\x80", "\\xff\\xfe\\xc3 \\xed\\xa0\\x80"},
      {"a character cut at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
      {"the first character past C1", "\xc2\xa0", "\xc2\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = ShowControls(c.in);
    EXPECT_EQ(shown, c.out);
    bool invalid = false;
    // This check does not depend on the expected text, so a control character wrongly written into
    // a case's expectation would still fail here.
    for (char32_t ch : DecodeUtf8(shown, &invalid))
      EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) << static_cast<unsigned>(ch);
    EXPECT_FALSE(invalid);
  }
}

}  // namespace
}  // namespace orvan
