#include "terminal/describe_terminal.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>

#include <array>
#include <climits>
#include <cstdlib>

namespace orvan {

namespace {

// A positive number from the environment, read as the library reads
// $LINES and $COLUMNS (C notation: 0x10 and 010 too, the whole text); 0
// when unset or not one.
int EnvSize(const char* name) {
  const char* s = std::getenv(name);
  if (s == nullptr) return 0;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 0);
  return end != s && *end == '\0' && v > 0 && v <= INT_MAX ? static_cast<int>(v) : 0;
}

void PutScreenSize(TerminalDescription& d, int fd) {
  int rows = 0, width = 0;
  if (winsize ws{}; ::ioctl(fd, TIOCGWINSZ, &ws) == 0) {
    rows = ws.ws_row;
    width = ws.ws_col;
  }
  if (const int v = EnvSize("LINES")) rows = v;
  if (const int v = EnvSize("COLUMNS")) width = v;
  if (rows <= 0) rows = d.Number(NumberCap::kLines);
  if (width <= 0) width = d.Number(NumberCap::kColumns);
  d.SetNumber(NumberCap::kLines, rows > 0 ? rows : 24);
  d.SetNumber(NumberCap::kColumns, width > 0 ? width : 80);
}

}  // namespace

std::optional<TerminalDescription> DescriptionFromLibrary(const char* term, int fd) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK) return std::nullopt;
  std::array<bool, static_cast<size_t>(FlagCap::kCount)> flags{};
  std::array<int, static_cast<size_t>(NumberCap::kCount)> numbers{};
  std::array<const char*, static_cast<size_t>(StringCap::kCount)> strings{};
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = tigetflag(Info(static_cast<FlagCap>(i)).name) > 0;
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = tigetnum(Info(static_cast<NumberCap>(i)).name);
  for (size_t i = 0; i < strings.size(); ++i) {
    const char* s = tigetstr(Info(static_cast<StringCap>(i)).name);
    // (char*)-1: cancelled
    strings[i] = s == reinterpret_cast<const char*>(-1) ? nullptr : s;
  }
  // setupterm has put the screen size in already.
  return TerminalDescription::FromValues(flags, numbers, strings);
}

std::optional<TerminalDescription> DescribeTerminal(int fd) {
  const char* term = std::getenv("TERM");
  std::optional<TerminalDescription> d;
  bool not_a_file = false;
  if (term != nullptr) d = TerminalDescription::Find(term, &not_a_file);
  // The library would block reading a FIFO or a terminal named as the entry.
  if (not_a_file) return std::nullopt;
  if (!d) return DescriptionFromLibrary(nullptr, fd);
  // The library refuses these.
  if (d->Flag(FlagCap::kGenericType) || d->Flag(FlagCap::kHardCopy)) return std::nullopt;
  PutScreenSize(*d, fd);
  return d;
}

}  // namespace orvan
