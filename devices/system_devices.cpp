// The printer and serial ports of the machine, as the environment names them.
#include "devices/system_devices.h"

#include <signal.h>

#include <cstdlib>

#include "devices/printer_file.h"
#include "devices/printer_spooler.h"
#include "devices/serial_termios.h"

namespace orvan {

std::unique_ptr<Printer> MakeSystemPrinter() {
  // A spooler or device that goes away makes a write fail with EPIPE, which
  // the printer reports as a device error; the signal would end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  const char* path = std::getenv("ORVAN_PRINTER");
  if (path && *path) return std::make_unique<FilePrinter>(path);
  return std::make_unique<SpoolerPrinter>();
}

// The machine's serial ports: ORVAN_COM1 and ORVAN_COM2 name the devices of
// ports 1 and 2 (a USB modem is usually /dev/ttyACM0).
namespace {

std::string DeviceFromEnvironment(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  return v && *v ? std::string(v) : std::string(fallback);
}

}  // namespace

SerialOptions SystemSerialOptions() {
  SerialOptions options;
  options.com1 = DeviceFromEnvironment("ORVAN_COM1", "/dev/ttyS0");
  options.com2 = DeviceFromEnvironment("ORVAN_COM2", "/dev/ttyS1");
  return options;
}

std::unique_ptr<SerialPorts> MakeSystemSerialPorts() {
  return std::make_unique<TermiosSerialPorts>(SystemSerialOptions());
}

}  // namespace orvan
