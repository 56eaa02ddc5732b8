#include "devices/own_terminal.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvan {

namespace {

constexpr unsigned kTtyMajor = 4;    // virtual consoles /dev/tty1.. (and /dev/tty0)
constexpr unsigned kAliasMajor = 5;  // /dev/tty (0) and /dev/console (1)

// The controlling terminal's device number, from /proc/self/stat; 0 for none.
dev_t ControllingTerminal() {
  char text[1024];
  const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  // The command name in parentheses may hold blanks: read after the last ')'.
  const char* p = std::strrchr(text, ')');
  if (p == nullptr) return 0;
  // Then: state, ppid, pgrp, session, tty_nr.
  ++p;
  for (int field = 0; field < 4; ++field) {
    while (*p == ' ') ++p;
    if (*p == '\0') return 0;
    while (*p != ' ' && *p != '\0') ++p;
  }
  char* end = nullptr;
  errno = 0;
  const long long tty_nr = std::strtoll(p, &end, 10);
  if (end == p || errno != 0 || tty_nr == 0) return 0;
  // The kernel's encoding of a 32-bit number: minor in bits 0-7 and 20-31,
  // major in bits 8-19.
  const auto bits = static_cast<uint32_t>(tty_nr);
  const unsigned major_number = static_cast<unsigned>((bits >> 8) & 0xfff);
  const unsigned minor_number = static_cast<unsigned>((bits & 0xff) | ((bits >> 12) & 0xfff00));
  return makedev(major_number, minor_number);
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
    if (virtual_console && (st.st_rdev == makedev(kTtyMajor, 0) || st.st_rdev == makedev(kAliasMajor, 1))) return true;
  }
  return false;
}

bool NamesOwnTerminal(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && IsOwnTerminal(st);
}

}  // namespace orvan
