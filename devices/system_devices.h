#pragma once
// The printer, serial ports and phone handler of the machine the program
// runs on.
#include <memory>

#include "devices/dialer.h"
#include "devices/printer.h"
#include "devices/serial.h"
#include "devices/serial_termios.h"

namespace orvan {

// ORVAN_PRINTER names a file or device to append to; unset or empty, each
// print job goes to the lp spooler.
std::unique_ptr<Printer> MakeSystemPrinter();
// Ports 1 and 2 are the devices ORVAN_COM1 and ORVAN_COM2 (defaults
// /dev/ttyS0 and /dev/ttyS1).
std::unique_ptr<SerialPorts> MakeSystemSerialPorts();
SerialOptions SystemSerialOptions();
// ORVAN_DIALER names the program that places calls in place of the modem;
// unset or empty, there is none (nullptr) and calls go through the modem.
std::unique_ptr<Dialer> MakeSystemDialer();

}  // namespace orvan
