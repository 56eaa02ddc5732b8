// The machine's serial ports: ORVAN_COM1 and ORVAN_COM2 name the devices of
// ports 1 and 2 (a USB modem is usually /dev/ttyACM0).
#include <cstdlib>

#include "devices/serial_termios.h"
#include "devices/system_devices.h"

namespace orvan {

namespace {

std::string DeviceFromEnvironment(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  return v && *v ? std::string(v) : std::string(fallback);
}

}  // namespace

std::unique_ptr<SerialPorts> MakeSystemSerialPorts() {
  SerialOptions options;
  options.com1 = DeviceFromEnvironment("ORVAN_COM1", "/dev/ttyS0");
  options.com2 = DeviceFromEnvironment("ORVAN_COM2", "/dev/ttyS1");
  return std::make_unique<TermiosSerialPorts>(std::move(options));
}

}  // namespace orvan
