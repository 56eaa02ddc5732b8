/*
 * Runs values through FitText and DescribeFit together, checking the stored bytes and the wording
 * of the report for decomposed letters, plain forms, invalid input, line breaks and cuts.
 */
#include "formats/text_convert.h"

#include <gtest/gtest.h>

#include <string>

namespace orvan::formats {
namespace {

TEST(ExchangeText, LettersWithoutACodePage437FormGoInAsTheirPlainForm) {
  struct Case {
    const char* utf8;
    size_t width;
    // Code page 437, not UTF-8: "ë" is the single byte 0x89.
    const char* bytes;
    // Empty when nothing was lost, as for a letter and mark that could be joined. In the last case
    // CR LF makes one blank, so the value has three characters and is cut to one.
    const char* note;
  } cases[] = {
      {"Zoe\xcc\x88 Bj\xc3\xb6rk", 14, "Zo\x89 Bj\x94rk", ""},  // decomposed as some systems send it
      {"\xe2\x80\x9cHi\xe2\x80\x9d \xe2\x80\x93 5 \xe2\x82\xac", 14, "\"Hi\" - 5 EUR",
       "kept as \"\"Hi\" - 5 EUR\" (no code page 437 form: \xe2\x80\x9c as \", \xe2\x80\x9d as \", \xe2\x80\x93 as "
       "-, "
       "\xe2\x82\xac as EUR)"},
      {"x\xcc\x81", 5, "x", "kept as \"x\" (no code page 437 form: U+0301 left out)"},
      {"a\x01"
       "b\xef\xbf\xbd",
       5, "a?b?", "kept as \"a?b?\" (no code page 437 form: U+0001 as ?, \xef\xbf\xbd as ?)"},
      {"ab\xff", 5, "ab?", "kept as \"ab?\" (invalid UTF-8 as ?)"},
      {"\xc5\x81\xc5\x81\xc5\x81", 2, "LL",
       "kept as \"LL\" (no code page 437 form: \xc5\x81 as L; cut to 2 characters)"},
      {"a\r\nb", 1, "a", "kept as \"a\" (line breaks as blanks; cut to 1 character)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    Fitted f = FitText(c.utf8, c.width);
    EXPECT_EQ(f.bytes, c.bytes);
    EXPECT_EQ(DescribeFit(f, c.width), c.note);
  }
}

}  // namespace
}  // namespace orvan::formats
