#pragma once
// The printer, serial ports and phone handler of the machine the program
// runs on.
#include <memory>
#include <string>

#include "devices/dialer.h"
#include "devices/printer.h"
#include "devices/serial.h"
#include "devices/serial_termios.h"

namespace orvan {

// ORVAN_PRINTER names a file or device to append to; unset or empty, each
// print job goes to the lp spooler. What reaches lp or a file is UTF-8, what
// reaches a character device (a printer port) code page 437;
// ORVAN_PRINT_CHARSET=cp437 or utf-8 sets it for either. A value of
// ORVAN_PRINT_CHARSET that is neither is not used, and `warning` (when
// given) says so.
std::unique_ptr<Printer> MakeSystemPrinter(std::string* warning = nullptr);
// Ports 1 and 2 are the devices ORVAN_COM1 and ORVAN_COM2 (defaults
// /dev/ttyS0 and /dev/ttyS1).
std::unique_ptr<SerialPorts> MakeSystemSerialPorts();
SerialOptions SystemSerialOptions();
// ORVAN_DIALER names the program that places calls in place of the modem;
// unset or empty, there is none (nullptr) and calls go through the modem.
std::unique_ptr<Dialer> MakeSystemDialer();

}  // namespace orvan
