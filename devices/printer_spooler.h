#pragma once
// A printer that is the system's print spooler: each job is one run of
// `lp -s`, started directly (no shell) with the job's lines on its standard
// input. With no destination named, lp prints on LPDEST, PRINTER or the
// user's default printer. -s keeps lp's "request id" note off the screen;
// its output and errors go to /dev/null for the same reason. The text goes
// through the spooler's own filters, so any kind of printer prints it.
#include <sys/types.h>

#include "devices/printer.h"

namespace orvan {

class SpoolerPrinter : public Printer {
 public:
  SpoolerPrinter() = default;
  ~SpoolerPrinter() override;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

  void BeginJob() override;
  // Starts lp for the job on the first line (or on a later one if it could
  // not be started before), then writes the line with CR LF to it.
  void PrintLine(std::string_view text) override;
  // Ends lp's input and waits for it. A spooler that took every line but
  // did not end with status 0 is one device error; when lines already
  // failed, those failures were the report and the job ends quietly.
  void EndJob() override;

 private:
  void Start();
  // Closes the input and reaps lp; true when it ended with status 0.
  bool Finish();

  pid_t pid_ = -1;
  int input_ = -1;
  bool lines_failed_ = false;
};

}  // namespace orvan
