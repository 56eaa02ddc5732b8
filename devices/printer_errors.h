#pragma once
// Every printer failure is a device error, so the error trap shows its
// device box and printing goes on: the numbers below are all in the device
// group, whatever the system said.
#include <string>

namespace orvan {

// The printer could not be reached: no such device or file, no spooler, no
// permission. 68 (device unavailable); 57 for an I/O error, 24 for a timeout.
int PrinterOpenErrorNumber(int errnum);
// A line or a job was refused once the printer was reached: 25 (device
// fault); 57 for an I/O error, 24 for a timeout.
int PrinterWriteErrorNumber(int errnum);

// Throws IoError with `number`, naming the printer and the system's reason.
[[noreturn]] void ThrowPrinterError(int number, const std::string& what, int errnum);

}  // namespace orvan
