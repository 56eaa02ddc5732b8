#pragma once
// The modem-control lines of an open serial device (DTR, RTS out; DSR, CTS
// in), behind a seam so that the tests can play a modem that never answers.
// Each call returns 0, or -1 with errno set, like the ioctl it stands for;
// ENOTTY means the device has no modem lines at all (a pseudo-terminal).
#include <memory>

namespace orvan {

class ModemLines {
 public:
  virtual ~ModemLines() = default;
  virtual int Get(int fd, int* bits) = 0;   // TIOCMGET
  virtual int Raise(int fd, int bits) = 0;  // TIOCMBIS
  virtual int Lower(int fd, int bits) = 0;  // TIOCMBIC
};

// The lines of the device itself, through ioctl.
std::shared_ptr<ModemLines> SystemModemLines();

}  // namespace orvan
