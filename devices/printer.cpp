/*
 * Puts a line into the printer's character set and writes it to a descriptor; errno values from a
 * failed open or write become the numbers an IoError carries.
 */
#include "devices/printer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/io_error.h"
#include "text/cp437.h"

namespace orvan {

std::string PrintText(std::string_view cp437, PrintCharset charset) {
  return charset == PrintCharset::kUtf8 ? Cp437ToUtf8(cp437) : std::string(cp437);
}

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
  if (errnum != 0) text += std::string(": ") + std::strerror(errnum);
  throw IoError(number, text);
}

int WritePrinterLine(int fd, std::string_view text) {
  std::string line(text);
  // Text and line end share one buffer, so an empty line still sends two bytes.
  line += "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero return sets no errno and retrying could loop forever, so it counts as EIO.
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace orvan
