#include "terminal/padding.h"

#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "terminal/terminal_description.h"

namespace orvan {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character on the line takes nine bit times (the terminal library's
// reckoning): pad characters for `ms` milliseconds at `baud`.
constexpr int64_t kBitsPerCharacter = 9;

// The line speeds termios knows, by their constants (a B-constant is no
// number of bits per second).
constexpr std::pair<speed_t, int> kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},         {B300, 300},         {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},       {B4800, 4800},       {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},     {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
};

}  // namespace

Padding::Padding(const TerminalDescription& d, int baud) : baud_(std::max(baud, 0)) {
  const char* pad = d.String(StringCap::kPadChar);
  pad_ = pad != nullptr ? pad[0] : '\0';
  by_chars_ = !d.Flag(FlagCap::kNoPadChar);
  // An absent lowest speed: padding at every speed; 0: at none.
  const int lowest = d.Number(NumberCap::kPaddingBaudRate);
  normal_ = !d.Flag(FlagCap::kXonXoff) && lowest != 0 && baud_ >= lowest;
}

std::string Padding::Apply(std::string s) const {
  if (s.find('$') == std::string::npos) return s;
  return Expand(s);
}

std::string Padding::Expand(std::string_view s) const {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '$') {
      out += s[i++];
      continue;
    }
    ++i;
    if (i >= s.size() || s[i] != '<') {
      // '$' and the character after it are text.
      out += '$';
      if (i < s.size()) out += s[i++];
      continue;
    }
    ++i;
    if (i >= s.size() || (!IsDigit(s[i]) && s[i] != '.') || s.find('>', i) == std::string_view::npos) {
      out += "$<";
      continue;
    }
    // Tenths of a millisecond: whole ones, then at most one decimal.
    int64_t tenths = 0;
    constexpr int64_t kMostTenths = int64_t{kLongestDelayMs} * 10;
    for (; i < s.size() && IsDigit(s[i]); ++i) tenths = std::min(tenths * 10 + (s[i] - '0'), kMostTenths);
    tenths = std::min(tenths * 10, kMostTenths);
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (i < s.size() && IsDigit(s[i])) tenths = std::min(tenths + (s[i++] - '0'), kMostTenths);
      while (i < s.size() && IsDigit(s[i])) ++i;
    }
    // '*': per line affected; every string the program sends affects one.
    bool mandatory = false;
    for (; i < s.size() && (s[i] == '*' || s[i] == '/'); ++i) mandatory = mandatory || s[i] == '/';
    if (tenths > 0 && by_chars_ && (normal_ || mandatory)) {
      const int64_t count = tenths / 10 * baud_ / (kBitsPerCharacter * 1000);
      out.append(static_cast<size_t>(count), pad_);
    }
    if (i < s.size()) ++i;  // the closing '>'
  }
  return out;
}

namespace {

// Where the delays start, when no conversion follows them: the whole
// format when it has none.
size_t TailAt(std::string_view format) {
  const size_t first = format.find("$<");
  if (first == std::string_view::npos) return format.size();
  return format.find('%', first) == std::string_view::npos ? first : std::string_view::npos;
}

}  // namespace

PaddedParamString::PaddedParamString(std::string_view format, const Padding& padding)
    : params_(std::string(format.substr(0, std::min(TailAt(format), format.size())))), padding_(padding) {
  const size_t at = TailAt(format);
  pad_expansion_ = at == std::string_view::npos;
  if (!pad_expansion_) tail_ = padding.Apply(std::string(format.substr(at)));
}

std::string PaddedParamString::operator()(int a, int b) const {
  if (pad_expansion_) return padding_.Apply(params_(a, b));
  return params_(a, b) + tail_;
}

int LineSpeed(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return 0;
  const speed_t speed = ::cfgetospeed(&t);
  for (const auto& [constant, baud] : kSpeeds) {
    if (constant == speed) return baud;
  }
  return 0;
}

}  // namespace orvan
