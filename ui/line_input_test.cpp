/*
 * Checks the two parsers on tables of entries, then the whole input on a headless console: keys
 * are queued first, the input call uses them up, and the screen text and cursor are compared
 * afterwards.
 */
#include "ui/line_input.h"

#include <gtest/gtest.h>

#include "terminal/headless_console.h"

namespace orvan {
namespace {

TEST(LineInput, IntegerEntries) {
  struct Case {
    const char* entry;
    std::optional<int16_t> value;
  } cases[] = {
      {"10", 10},
      {" 7 ", 7},
      {"", 0},
      {"-3", -3},
      {"2.5", 2},
      {"3.5", 4},
      {"abc", std::nullopt},
      {"5x", std::nullopt},
      {"40000", std::nullopt},
      {"-32768", -32768},
      {"1 2", std::nullopt},
      {"-", std::nullopt},
  };
  // The range ends at -32768 and 32767, so 40000 fails; 2.5 and 3.5 both go to the even neighbour,
  // 2 and 4.
  for (const Case& c : cases) EXPECT_EQ(ParseIntegerEntry(c.entry), c.value) << c.entry;
}

TEST(LineInput, ItemEntries) {
  struct Case {
    const char* entry;
    std::optional<std::string> value;
  } cases[] = {
      {"2400", "2400"},        {"  9600  ", "9600"},       {"\"1,200\"", "1,200"}, {"", ""},
      {"1,200", std::nullopt}, {"\"24\" x", std::nullopt}, {"\"open", "open"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseItemEntry(c.entry), c.value) << c.entry;
}

TEST(LineInput, EchoesAtTheCursorAndEndsTheLine) {
  HeadlessConsole con;
  con.screen().Locate(21, 52);
  // The x at column 53 is taken back and the 0 goes in its place.
  con.AddText("1x");
  con.AddKey(Key::Char(keys::kBackspace));
  con.AddText("0\r");
  EXPECT_EQ(InputInteger(con), 10);
  EXPECT_EQ(con.screen().Text(21, 52, 3), "10 ");
  EXPECT_EQ(con.screen().Cursor().row, 22);
  EXPECT_EQ(con.screen().Cursor().col, 1);
}

TEST(LineInput, AWrongEntryIsAskedAgainBelowRedoFromStart) {
  HeadlessConsole con;
  con.screen().Locate(21, 52);
  con.AddText("ab\r7\r");
  EXPECT_EQ(InputInteger(con), 7);
  EXPECT_EQ(con.screen().Text(22, 1, 15), "Redo from start");
  EXPECT_EQ(con.screen().Text(23, 1, 1), "7");
}

TEST(LineInput, AnEntryNeverRunsPastTheRow) {
  HeadlessConsole con;
  // Five characters fit from column 75, so 6 to 9 are dropped and nothing wraps to row 16.
  con.screen().Locate(15, 75);
  con.AddText("123456789\r");
  EXPECT_EQ(InputItem(con), "12345");
  EXPECT_EQ(con.screen().Text(16, 1, 5), "     ");
}

}  // namespace
}  // namespace orvan
