#include "devices/printer_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "devices/printer.h"
#include "devices/printer.h"

namespace orvan {

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

FilePrinter::~FilePrinter() { Close(); }

void FilePrinter::BeginJob() { Close(); }

void FilePrinter::Open() {
  // O_NONBLOCK only for the open itself, so that a FIFO nobody reads or a
  // device that is not there fails at once (ENXIO) instead of hanging.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                  0666);
  if (fd < 0) ThrowPrinterError(PrinterOpenErrorNumber(errno), "open " + path_, errno);
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    int e = errno;
    ::close(fd);
    ThrowPrinterError(PrinterOpenErrorNumber(e), "open " + path_, e);
  }
  fd_ = fd;
}

void FilePrinter::PrintLine(std::string_view text) {
  if (fd_ < 0) Open();
  int e = WritePrinterLine(fd_, text);
  if (e != 0) {
    Close();  // the next line opens the device again
    ThrowPrinterError(PrinterWriteErrorNumber(e), "write " + path_, e);
  }
}

void FilePrinter::EndJob() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR)
    ThrowPrinterError(PrinterWriteErrorNumber(errno), "close " + path_, errno);
}

void FilePrinter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace orvan
