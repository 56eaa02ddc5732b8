#include "devices/own_terminal.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace orvan {

namespace {

constexpr unsigned kTtyMajor = 4;       // virtual consoles /dev/tty1.. (and /dev/tty0)
constexpr unsigned kAliasMajor = 5;     // /dev/tty (0) and /dev/console (1)

// The controlling terminal's device number, from /proc/self/stat; 0 for none.
dev_t ControllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The command name in parentheses may hold blanks: read after the last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0;
  unsigned long tty_nr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> tty_nr)) return 0;
  // The kernel's encoding: minor in bits 0-7 and 20-31, major in bits 8-19.
  const unsigned major_number = static_cast<unsigned>((tty_nr >> 8) & 0xfff);
  const unsigned minor_number = static_cast<unsigned>((tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00));
  return tty_nr == 0 ? 0 : makedev(major_number, minor_number);
}

std::vector<dev_t> OwnTerminals() {
  std::vector<dev_t> out;
  if (dev_t ctty = ControllingTerminal()) out.push_back(ctty);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::isatty(fd)) out.push_back(st.st_rdev);
  }
  return out;
}

}  // namespace

bool IsOwnTerminal(const struct stat& st) {
  if (!S_ISCHR(st.st_mode)) return false;
  if (st.st_rdev == makedev(kAliasMajor, 0)) return true;  // /dev/tty
  for (dev_t own : OwnTerminals()) {
    if (st.st_rdev == own) return true;
    const bool virtual_console = major(own) == kTtyMajor && minor(own) >= 1 && minor(own) < 64;
    if (virtual_console &&
        (st.st_rdev == makedev(kTtyMajor, 0) || st.st_rdev == makedev(kAliasMajor, 1)))
      return true;
  }
  return false;
}

bool NamesOwnTerminal(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && IsOwnTerminal(st);
}

}  // namespace orvan
