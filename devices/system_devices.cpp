// The printer and serial ports of the machine, as the environment names them.
#include "devices/system_devices.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "devices/printer_file.h"
#include "devices/printer_spooler.h"
#include "devices/serial_termios.h"

namespace orvan {

namespace {

// ORVAN_PRINT_CHARSET, by its names in either case; nullopt when unset,
// empty or unknown (an unknown one is told in `warning`).
std::optional<PrintCharset> ChosenPrintCharset(std::string* warning) {
  const char* v = std::getenv("ORVAN_PRINT_CHARSET");
  if (v == nullptr || *v == '\0') return std::nullopt;
  std::string name(v);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name == "cp437" || name == "ibm437") return PrintCharset::kCp437;
  if (name == "utf-8" || name == "utf8") return PrintCharset::kUtf8;
  if (warning) *warning = "ORVAN_PRINT_CHARSET=" + std::string(v) + " is neither cp437 nor utf-8; not used";
  return std::nullopt;
}

}  // namespace

std::unique_ptr<Printer> MakeSystemPrinter(std::string* warning) {
  // A spooler or device that goes away makes a write fail with EPIPE, which
  // the printer reports as a device error; the signal would end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  const std::optional<PrintCharset> charset = ChosenPrintCharset(warning);
  const char* path = std::getenv("ORVAN_PRINTER");
  if (path && *path) return std::make_unique<FilePrinter>(path, charset);
  return std::make_unique<SpoolerPrinter>(std::chrono::seconds(10), charset.value_or(PrintCharset::kUtf8));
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
