#include "terminal/param_string.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <string>

namespace orvan {
namespace {

// Whatever the string, the bytes are the ones tiparm makes of it.
TEST(ParamString, ExpandsAsTiparmDoes) {
  const char* formats[] = {
      "\033[%i%p1%d;%p2%dH",                                                // xterm's cursor address
      "\033[%p1%dC",                                                        // a relative move
      "\033[%i%p2%d;%p1%dH",                                                // parameters the other way round
      "\033[%p1%d%%",                                                       // a literal per cent
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",  // xterm's setaf
      "\033=%p1%' '%+%c%p2%' '%+%c",  // a VT52-style address: characters, not digits
      "plain",
  };
  for (const char* f : formats)
    for (int a : {0, 1, 7, 9, 24, 79, 200})
      for (int b : {0, 5, 79}) {
        const std::string want = tiparm(f, a, b);
        EXPECT_EQ(ParamString(f)(a, b), want) << f << " " << a << " " << b;
      }
}

// A string parameter would be a number read as a pointer: nothing comes
// out, and nothing is read.
TEST(ParamString, StringParametersExpandToNothing) {
  for (const char* f : {"\033[%p1%s;%p2%dH", "%p1%l%d", "%p2%:-10s", "%p1%10.3s", "%p1%7l%d", "%{25%p1%l"}) {
    EXPECT_EQ(ParamString(f)(5, 6), "") << f;
  }
  // Look-alikes that are no string parameter.
  for (const char* f : {"%%s%p1%d", "%'s'%p1%+%c", "%{115}%p1%+%d", "s%p1%d"}) {
    EXPECT_EQ(ParamString(f)(5, 6), std::string(tiparm(f, 5, 6))) << f;
  }
}

}  // namespace
}  // namespace orvan
