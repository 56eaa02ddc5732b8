#include "devices/printer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "devices/own_terminal.h"
#include "devices/printer.h"
#include "files/io_error.h"

namespace orvan {

FilePrinter::FilePrinter(std::string path, std::optional<PrintCharset> charset)
    : path_(std::move(path)), forced_(charset) {}

FilePrinter::~FilePrinter() { Close(); }

void FilePrinter::BeginJob() { Close(); }

void FilePrinter::Open() {
  // The program's own terminal is never opened: the lines would land on the
  // card screen.
  if (NamesOwnTerminal(path_)) ThrowPrinterError(err::kDeviceUnavailable, path_ + " is the program's own terminal", 0);
  // O_NONBLOCK only for the open itself, so that a FIFO nobody reads or a
  // device that is not there fails at once (ENXIO) instead of hanging.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) ThrowPrinterError(PrinterOpenErrorNumber(errno), "open " + path_, errno);
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (known && IsOwnTerminal(st)) {  // the path changed since the check
    ::close(fd);
    ThrowPrinterError(err::kDeviceUnavailable, path_ + " is the program's own terminal", 0);
  }
  // A printer port takes the printer's own character set.
  charset_ = forced_ ? *forced_ : known && S_ISCHR(st.st_mode) ? PrintCharset::kCp437 : PrintCharset::kUtf8;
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
  int e = WritePrinterLine(fd_, PrintText(text, charset_));
  if (e != 0) {
    Close();  // the next line opens the device again
    ThrowPrinterError(PrinterWriteErrorNumber(e), "write " + path_, e);
  }
}

void FilePrinter::EndJob() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowPrinterError(PrinterWriteErrorNumber(errno), "close " + path_, errno);
}

void FilePrinter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace orvan
