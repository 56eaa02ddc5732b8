/*
 * Picks a device error number from an errno, with separate fallbacks for open and write, and
 * throws it as an IoError.
 */
#include "devices/printer_errors.h"

#include <cerrno>
#include <cstring>

#include "files/io_error.h"

namespace orvan {

int PrinterOpenErrorNumber(int errnum) {
  if (errnum == EIO) return err::kDeviceIo;
  if (errnum == ETIMEDOUT) return err::kDeviceTimeout;
  return err::kDeviceUnavailable;
}

int PrinterWriteErrorNumber(int errnum) {
  if (errnum == EIO) return err::kDeviceIo;
  if (errnum == ETIMEDOUT) return err::kDeviceTimeout;
  return err::kDeviceFault;
}

void ThrowPrinterError(int number, const std::string& what, int errnum) {
  std::string text = "printer: " + what;
  // Callers pass 0 when no system call failed; the text then ends with `what`.
  if (errnum != 0) text += std::string(": ") + std::strerror(errnum);
  throw IoError(number, text);
}

}  // namespace orvan
