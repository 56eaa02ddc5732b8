#pragma once
// Serial ports reached through POSIX termios: the port number of the device
// string picks one of two device paths.
#include <chrono>
#include <memory>
#include <string>

#include "devices/modem_lines.h"
#include "devices/serial.h"

namespace orvan {

struct SerialOptions {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  std::shared_ptr<ModemLines> lines = SystemModemLines();
  // Opening waits this long for data-set-ready; sending waits this long
  // each for clear-to-send and data-set-ready.
  std::chrono::milliseconds open_wait{10000};
  std::chrono::milliseconds send_wait{1000};
  std::chrono::milliseconds poll_interval{10};
};

class TermiosSerialPorts : public SerialPorts {
 public:
  explicit TermiosSerialPorts(SerialOptions options) : options_(std::move(options)) {}
  // Throws IoError: 64 malformed string or a speed the device refused,
  // 68 no such device, 24 DSR time-out, 25/57 any other device failure.
  std::unique_ptr<SerialLine> Open(std::string_view device_string) override;

 private:
  SerialOptions options_;
};

// The termios speed constant for a speed of the list; 0 for any other.
unsigned SpeedConstant(int baud);

}  // namespace orvan
