/*
 * Sends one line of text to a descriptor in as many write calls as it takes, reporting failure by
 * return value.
 */
#include "devices/printer_write.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace orvan {

int WritePrinterLine(int fd, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero return sets no errno, and retrying it could loop forever.
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace orvan
