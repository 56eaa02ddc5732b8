#pragma once
// Where printed lines go. One print action (a label, a listing) is one job.
#include <string>
#include <string_view>
#include <utility>

#include "devices/child_process.h"

namespace orvan {

class Printer {
 public:
  virtual ~Printer() = default;
  // How the printer waits for a helper program that is slow to take a line
  // or to finish a job (the spooler): the print command waits through its
  // console, as the phone handler's dial does, so that keys typed meanwhile
  // are dropped and a signal that ends the program ends the wait at once.
  // Without one, poll alone.
  void SetWait(ReadableWait wait) { wait_ = wait ? std::move(wait) : ReadableWait(PollReadable); }
  virtual void BeginJob() = 0;
  // Prints one line of code page 437 bytes; the printer ends it with CR LF.
  // A failure throws IoError with a number of the device group.
  virtual void PrintLine(std::string_view text) = 0;
  // Ends the job; throws IoError when the job as a whole failed.
  virtual void EndJob() = 0;

 protected:
  ReadableWait wait_ = PollReadable;
};

// The character set of what reaches the printer. The lines are code page
// 437, the card's own; the spooler's text filter and a printer file take
// UTF-8, a printer port the printer's own code page 437.
enum class PrintCharset { kCp437, kUtf8 };

// A line of code page 437 bytes in `charset`: UTF-8 as the screen shows
// each byte (a zero byte as a blank), or the bytes unchanged.
std::string PrintText(std::string_view cp437, PrintCharset charset);

// What the printer backends share. Every printer failure is a device error,
// so the error trap shows its device box and printing goes on: the numbers
// below are all in the device group, whatever the system said.

// The printer could not be reached: no such device or file, no spooler, no
// permission. 68 (device unavailable); 57 for an I/O error, 24 for a timeout.
int PrinterOpenErrorNumber(int errnum);
// A line or a job was refused once the printer was reached: 25 (device
// fault); 57 for an I/O error, 24 for a timeout.
int PrinterWriteErrorNumber(int errnum);

// Throws IoError with `number`, naming the printer and the system's reason.
[[noreturn]] void ThrowPrinterError(int number, const std::string& what, int errnum);

// Writes `text` and CR LF in full (short writes and interruptions are
// continued). Returns 0, or the errno of the write that failed.
int WritePrinterLine(int fd, std::string_view text);

}  // namespace orvan
