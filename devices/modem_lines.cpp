/*
 * Hands each request to one ioctl, whose result and errno pass through unchanged.
 */
#include "devices/modem_lines.h"

#include <sys/ioctl.h>

namespace orvan {

namespace {

class IoctlModemLines : public ModemLines {
 public:
  int Get(int fd, int* bits) override { return ::ioctl(fd, TIOCMGET, bits); }
  // Sets just the lines named in `bits`; the others keep their state.
  int Raise(int fd, int bits) override { return ::ioctl(fd, TIOCMBIS, &bits); }
  int Lower(int fd, int bits) override { return ::ioctl(fd, TIOCMBIC, &bits); }
};

}  // namespace

std::shared_ptr<ModemLines> SystemModemLines() { return std::make_shared<IoctlModemLines>(); }

}  // namespace orvan
