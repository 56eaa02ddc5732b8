#include <signal.h>

#include <cstdlib>

#include "devices/printer_file.h"
#include "devices/printer_spooler.h"
#include "devices/system_devices.h"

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

}  // namespace orvan
