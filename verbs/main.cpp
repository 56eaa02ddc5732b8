// orvan-cards: moves the cards of the phone book to and from vCard and CSV,
// and puts them on paper as labels and a phone list.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "verbs/command.h"

namespace {

// A standard descriptor that was closed (`>&-`) is held by /dev/null, open
// the other way: its reads or writes fail and are reported, and no file the
// command opens (the card file, its temporary) takes its number and gets
// the report written into it.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return orvan::verbs::RunCommand(args, std::cout, std::cerr);
}
