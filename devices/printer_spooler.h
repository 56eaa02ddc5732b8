#pragma once
// A printer that is the system's print spooler: each job is one run of
// `lp -s`, started directly (no shell) with the job's lines on its standard
// input. With no destination named, lp prints on LPDEST, PRINTER or the
// user's default printer. -s keeps lp's "request id" note off the screen;
// its output and errors go to a file in memory, never to the terminal, and
// when the job fails they are its report ("printer: lp: No default
// destination"). The text goes through the spooler's own filters, so any
// kind of printer prints it.
// A spooler that hangs is waited for at most a time limit (10 s): the job is
// then a device time-out and the program goes on; lp is stopped and reaped
// at the next job or at the end, never left a zombie. The waits are the
// printer's wait (Printer::SetWait): a signal that ends the program there
// ends it at once, lp stopped when the job was cut short and left to print
// when it has the job whole.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "devices/memory_file.h"
#include "devices/printer.h"

namespace orvan {

// Where lp comes from, for a report that it could not be started.
inline constexpr const char* kLpPackageHint = "lp comes with Debian's cups-client";

class SpoolerPrinter : public Printer {
 public:
  // The lines go to lp in `charset`: UTF-8 unless told otherwise, as the
  // spooler's text filter reads it.
  explicit SpoolerPrinter(std::chrono::milliseconds limit = std::chrono::seconds(10),
                          PrintCharset charset = PrintCharset::kUtf8)
      : limit_(limit), charset_(charset) {}
  ~SpoolerPrinter() override;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

  void BeginJob() override;
  // Starts lp for the job on the first line (or on a later one if it could
  // not be started before), then writes the line with CR LF to it. Once lp
  // has stopped taking lines, its end says why, and every later line of the
  // job fails with that same report.
  void PrintLine(std::string_view text) override;
  // Ends lp's input and waits for it. A spooler that took every line but
  // did not end with status 0, or did not end within the limit (24), is one
  // device error; when lines already failed, those failures were the report
  // and the job ends quietly.
  void EndJob() override;

 private:
  enum class End { kDone, kFailed, kTimedOut };
  void Start();
  // Closes the input and waits for lp, at most `wait`.
  End Finish(std::chrono::milliseconds wait);
  void CloseInput();
  // Leaves the job when the program ends in its wait: lp is stopped
  // (`stop`, for a job cut short) or left to print the job it has whole.
  void Abandon(bool stop);
  // Why lp failed: its own words, or how it ended.
  std::string FailureReport() const;
  // Reaps each lp that outlived its limit and has ended since.
  void ReapStopped();

  std::chrono::milliseconds limit_;
  PrintCharset charset_;
  pid_t pid_ = -1;
  int input_ = -1;
  int room_ = -1;  // an epoll of input_, readable while it has room
  int status_ = 0;                     // lp's wait status, once it ended
  std::unique_ptr<MemoryFile> words_;  // lp's output and errors for this job
  bool lines_failed_ = false;
  int job_error_ = 0;  // once the job has failed: its error number and report
  std::string job_report_;
  std::vector<pid_t> stopped_;  // lp runs sent SIGTERM at their time-out, not yet reaped
};

}  // namespace orvan
