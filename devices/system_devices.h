#pragma once
// The printer and serial ports of the machine the program runs on.
#include <memory>

#include "devices/printer.h"
#include "devices/serial.h"

namespace orvan {

// ORVAN_PRINTER names a file or device to append to; unset or empty, each
// print job goes to the lp spooler.
std::unique_ptr<Printer> MakeSystemPrinter();
// Ports 1 and 2 are the devices ORVAN_COM1 and ORVAN_COM2 (defaults
// /dev/ttyS0 and /dev/ttyS1).
std::unique_ptr<SerialPorts> MakeSystemSerialPorts();

}  // namespace orvan
