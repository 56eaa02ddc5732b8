#pragma once
// The delays in a terminal's strings: terminfo writes them as $<5>, $<2.5*>
// or $<50/> ("5 ms of padding", "proportional to the lines affected",
// "mandatory"). They are never text. A terminal that needs them gets pad
// characters (pad, else NUL), as many as its line sends in that time; the
// others get nothing: a terminal with flow control (xon) needs only the
// mandatory ones, and none is needed below the entry's lowest padding
// speed (pb). An entry without a pad character (npc) would need the writer
// to wait instead, which it does not: its delays are dropped.
#include <string>
#include <string_view>

#include "terminal/param_string.h"

namespace orvan {

class TerminalDescription;

class Padding {
 public:
  // Every delay dropped.
  Padding() = default;
  // The padding `d` calls for on a line of `baud` bits per second (0 when
  // not known: no pad characters then).
  Padding(const TerminalDescription& d, int baud);

  // `s` as it is sent, each delay replaced by its pad characters or
  // dropped. A "$<" that starts no delay (no digit or no '>' after it)
  // stays text, as the terminal library reads it.
  std::string Apply(std::string s) const;

  // The longest delay made, in milliseconds: a longer one in a hostile
  // entry would fill the line for minutes.
  static constexpr int kLongestDelayMs = 10000;

 private:
  std::string Expand(std::string_view s) const;
  char pad_ = '\0';
  bool normal_ = false;    // delays without '/' are made too
  bool by_chars_ = false;  // a pad character exists
  int baud_ = 0;
};

// A parameterised string of the entry, expanded and padded. Its delays are
// taken off before the parameters go in where they follow the last of them
// (as in every entry there is), so that a character a parameter makes (a
// '$' from %c) cannot start or hide one; where a conversion follows a
// delay, the whole expansion is padded, as the terminal library pads it.
class PaddedParamString {
 public:
  PaddedParamString(std::string_view format, const Padding& padding);
  std::string operator()(int a, int b = 0) const;

 private:
  ParamString params_;
  Padding padding_;
  std::string tail_;  // the padded text after the parameters
  bool pad_expansion_ = false;
};

// The output speed of the terminal on `fd` in bits per second; 0 when it
// is not a terminal or has none.
int LineSpeed(int fd);

}  // namespace orvan
