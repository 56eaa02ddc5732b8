#include "terminal/terminal_console.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "terminal/terminal_description.h"
#include "tests/support/scoped_env.h"

namespace orvan {
namespace {

// A terminal of eight colours with these strings, no flow control and no
// lowest padding speed: every delay pads at the line's speed.
TerminalDescription EntryWith(const std::map<StringCap, const char*>& given) {
  std::array<bool, static_cast<size_t>(FlagCap::kCount)> flags{};
  std::array<int, static_cast<size_t>(NumberCap::kCount)> numbers{};
  numbers.fill(TerminalDescription::kAbsent);
  numbers[static_cast<size_t>(NumberCap::kMaxColors)] = 8;
  numbers[static_cast<size_t>(NumberCap::kMaxPairs)] = 64;
  std::array<const char*, static_cast<size_t>(StringCap::kCount)> strings{};
  for (const auto& [cap, s] : given) strings[static_cast<size_t>(cap)] = s;
  return TerminalDescription::FromValues(flags, numbers, strings);
}

// A cursor address that cannot place the cursor is no cursor address: the
// terminal is refused as one without it is.
TEST(CapsFromTerminfo, ACursorAddressThatDoesNotMoveIsNone) {
  struct Case {
    const char* cup;
    bool moves;
  };
  const Case cases[] = {
      {"\033[%i%p1%d;%p2%dH", true},
      {"\033=%p1%' '%+%c%p2%' '%+%c", true},
      {"\033[%i%p1%d;%p2%dH$<5>", true},
      {"\033[%p1%dd", true},  // a row is a move (a small terminal's columns may coincide)
      {"", false},
      {"$<5>", false},                     // a delay alone
      {"$<5/>", false},                    // a mandatory one alone
      {"%?%p1%{100}%>%t\033[H%;", false},  // nothing for any position on the screen
      {"\033[%p1%s;%p2%sH", false},        // string parameters: nothing
      {"\033[H", false},                   // the same text wherever the cursor goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.cup)));
    EXPECT_EQ(static_cast<bool>(CapsFromTerminfo(EntryWith({{StringCap::kCursorAddress, c.cup}})).move), c.moves);
  }
  EXPECT_FALSE(static_cast<bool>(CapsFromTerminfo(EntryWith({})).move));
}

// Every string the console sends goes out padded: pad characters at a
// line speed, nothing without one, never the delay's text.
TEST(CapsFromTerminfo, EveryStringIsPadded) {
  const TerminalDescription d = EntryWith({
      {StringCap::kCursorAddress, "\033[%i%p1%d;%p2%dH$<5>"},
      {StringCap::kParmRightCursor, "\033[%p1%dC$<2>"},
      {StringCap::kClearScreen, "\033[H\033[J$<50>"},
      {StringCap::kExitAttributeMode, "\033[m$<2>"},
      {StringCap::kEnterBoldMode, "\033[1m$<2>"},
      {StringCap::kSetAForeground, "\033[3%p1%dm$<1>"},
      {StringCap::kSetABackground, "\033[4%p1%dm$<1>"},
      {StringCap::kEnterCaMode, "\033[?1049h$<3>"},
      {StringCap::kExitCaMode, "\033[?1049l$<3>"},
      {StringCap::kCursorNormal, "\033[?25h$<1>"},
  });
  // At 9000 bits per second a pad character takes a millisecond.
  auto pads = [](size_t ms) { return std::string(ms, '\0'); };
  const TerminalCaps at_9000 = CapsFromTerminfo(d, 9000);
  EXPECT_EQ(at_9000.move(0, 0), "\033[1;1H" + pads(5));
  EXPECT_EQ(at_9000.right(3), "\033[3C" + pads(2));
  EXPECT_EQ(at_9000.clear, "\033[H\033[J" + pads(50));
  EXPECT_EQ(at_9000.sgr0, "\033[m" + pads(2));
  EXPECT_EQ(at_9000.bold, "\033[1m" + pads(2));
  EXPECT_EQ(at_9000.fg(4), "\033[34m" + pads(1));
  EXPECT_EQ(at_9000.bg(9), "\033[49m" + pads(1));  // past the sixteen made once
  const TerminalCaps unknown = CapsFromTerminfo(d, 0);
  EXPECT_EQ(unknown.move(24, 79), "\033[25;80H");
  EXPECT_EQ(unknown.clear, "\033[H\033[J");

  test::ScopedEnv term("TERM", "orvtest");
  const TerminalModes modes = ModesFromTerminfo(d, 9000, 30);
  EXPECT_EQ(modes.enter, "\033[?1049h" + pads(3));
  EXPECT_EQ(modes.leave,
            "\033[30;1H" + pads(5) + "\033[m" + pads(2) + "\033[?25h" + pads(1) + "\033[?1049l" + pads(3) + "\033[0 q");
  EXPECT_EQ(ModesFromTerminfo(d, 0, 25).leave, "\033[25;1H\033[m\033[?25h\033[?1049l\033[0 q");
}

}  // namespace
}  // namespace orvan
