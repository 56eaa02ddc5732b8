#include "text/phone_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvan {
namespace {

// The rule as the card editor reads a field's code page 437 bytes: the
// import's cases are in its own tests; here what only a card field holds.
TEST(PhoneNumber, AFieldsBytesAreReadAsTheCharactersTheyShow) {
  struct Case {
    std::string bytes;
    std::optional<std::string> kept;
  } cases[] = {
      {"(508) 555-0191", "508-555-0191"},
      {"  +1 508 555 0191", "508-555-0191"},            // blanks before the +
      {"508\xFF" "555\xFF" "0191", "508-555-0191"},      // 0xFF is a no-break blank
      {std::string("5085550191\0\0", 12), "508-555-0191"},  // zero bytes show as blanks
      {"508 555 0191 X", std::nullopt},
      {"1+508 555 0191", std::nullopt},                  // a + only first
      {"(508) 555-019", std::nullopt},                   // nine digits
      {"\x84" "5085550191", std::nullopt},               // a letter (a-umlaut)
      {std::string(12, '\0'), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NorthAmericanNumberCp437(c.bytes), c.kept) << c.bytes;
}

}  // namespace
}  // namespace orvan
