#include "terminal/padding.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>

#include "terminal/terminal_description.h"

namespace orvan {
namespace {

// An entry with the padding capabilities as given.
struct Line {
  bool xon = false;
  bool npc = false;
  int pb = TerminalDescription::kAbsent;
  const char* pad = nullptr;
};

TerminalDescription EntryOf(const Line& line) {
  std::array<bool, static_cast<size_t>(FlagCap::kCount)> flags{};
  std::array<int, static_cast<size_t>(NumberCap::kCount)> numbers{};
  std::array<const char*, static_cast<size_t>(StringCap::kCount)> strings{};
  numbers.fill(TerminalDescription::kAbsent);
  flags[static_cast<size_t>(FlagCap::kXonXoff)] = line.xon;
  flags[static_cast<size_t>(FlagCap::kNoPadChar)] = line.npc;
  numbers[static_cast<size_t>(NumberCap::kPaddingBaudRate)] = line.pb;
  strings[static_cast<size_t>(StringCap::kPadChar)] = line.pad;
  return TerminalDescription::FromValues(flags, numbers, strings);
}

std::string Nuls(size_t n) { return std::string(n, '\0'); }

TEST(Padding, DelaysArePadCharactersOrNothing) {
  const Line plain{}, xon{.xon = true}, npc{.npc = true}, slow_only{.pb = 1200}, pad_del{.pad = "\177"};
  struct Case {
    const char* what;
    Line line;
    int baud;
    std::string in, out;
  };
  const Case cases[] = {
      // A character takes nine bit times: 5 ms at 9600 is 5 characters.
      {"a delay at the line's speed", plain, 9600, "\033[H$<5>", "\033[H" + Nuls(5)},
      {"anywhere in the string", plain, 9600, "a$<5>b$<10>c", "a" + Nuls(5) + "b" + Nuls(10) + "c"},
      {"whole milliseconds of the tenths", plain, 38400, "x$<2.5>", "x" + Nuls(8)},
      {"one decimal counts", plain, 9000, "x$<1.99>", "x" + Nuls(1)},
      {"proportional: one line", plain, 9600, "x$<5*>", "x" + Nuls(5)},
      {"no speed known", plain, 0, "\033[H$<50>", "\033[H"},
      {"flow control: dropped", xon, 9600, "\033[H$<5>\033[J$<50*>", "\033[H\033[J"},
      {"flow control: a mandatory one stays", xon, 9600, "\033[H$<5/>", "\033[H" + Nuls(5)},
      {"both marks", xon, 9600, "x$<5*/>y$<5/*>", "x" + Nuls(5) + "y" + Nuls(5)},
      {"below the lowest padding speed", slow_only, 600, "x$<50>", "x"},
      {"at the lowest padding speed", slow_only, 1200, "x$<50>", "x" + Nuls(6)},
      {"mandatory below it", slow_only, 300, "x$<50/>", "x" + Nuls(1)},
      {"the entry's pad character", pad_del, 9600, "x$<3>", "x\177\177\177"},
      {"no pad character: dropped", npc, 9600, "x$<5/>y", "xy"},
      {"a zero delay", plain, 9600, "x$<0>", "x"},
      {"an absurd one, held to the longest", plain, 9000, "x$<99999999999999999999>",
       "x" + Nuls(Padding::kLongestDelayMs)},
      // Look-alikes that are text, as the terminal library reads them.
      {"a dollar", plain, 9600, "$5 and $$", "$5 and $$"},
      {"no number", plain, 9600, "$<x>", "$<x>"},
      {"no closing bracket", plain, 9600, "x$<5", "x$<5"},
      {"a dollar at the end", plain, 9600, "x$", "x$"},
      {"a string without delays", plain, 9600, "\033[1;5H", "\033[1;5H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Padding(EntryOf(c.line), c.baud).Apply(c.in), c.out);
  }
  // A default Padding drops every delay, the mandatory ones too.
  EXPECT_EQ(Padding().Apply("a$<5>b$<5/>c"), "abc");
}

// Parameters go in before the delays come out, yet what a parameter makes
// never reads as part of a delay.
TEST(Padding, ParameterisedStrings) {
  const Padding pad(EntryOf(Line{}), 9000);  // a pad character a millisecond
  // A VT52-style address: column 4 and row 4 are "$$", which would hide
  // the delay's '$' from a reader of the expanded text.
  const char* cup = "\002%p2%' '%+%c%p1%' '%+%c$<2/>";
  EXPECT_EQ(PaddedParamString(cup, pad)(4, 4), "\002$$" + Nuls(2));
  EXPECT_EQ(PaddedParamString(cup, Padding())(4, 4), "\002$$");
  EXPECT_EQ(PaddedParamString("\033[%i%p1%d;%p2%dH$<5>", pad)(0, 79), "\033[1;80H" + Nuls(5));
  // A delay with a conversion after it: the expansion is padded.
  EXPECT_EQ(PaddedParamString("\033[%p1%d$<2>;%p2%dH", pad)(5, 6), "\033[5" + Nuls(2) + ";6H");
  EXPECT_EQ(PaddedParamString("\033[%p1%dC", pad)(12), "\033[12C");
}

TEST(Padding, LineSpeedOfATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  for (const auto& [constant, baud] : {std::pair{B300, 300}, {B9600, 9600}, {B38400, 38400}, {B115200, 115200}}) {
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    ::cfsetospeed(&t, constant);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
    EXPECT_EQ(LineSpeed(slave), baud);
  }
  ::close(master);
  ::close(slave);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_EQ(LineSpeed(pipe_fds[0]), 0);  // not a terminal
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace orvan
