/*
 * Sends results to one stream and notes to another, and keeps the first write error of the results
 * until FinishOutput throws it.
 */
#include "transfers/report.h"

#include <cerrno>

#include "files/io_error.h"
#include "text/show_controls.h"

namespace orvan::transfers {

void Report::Result(const std::string& line) { Out(ShowControls(line) + "\n", true); }

void Report::Output(const std::string& text) { Out(text); }

void Report::Note(const std::string& line) { err_ << ShowControls(line) << "\n"; }

void Report::Out(const std::string& text, bool flush) {
  const bool failed = !out_;
  // Cleared so that an errno left by an earlier call is not taken as the reason of this write's
  // failure.
  errno = 0;
  out_ << text;
  if (flush) out_.flush();
  if (!out_ && !failed && out_errno_ == 0) out_errno_ = errno;
}

void Report::FinishOutput() {
  Out("", true);
  if (out_) return;
  if (out_errno_ != 0) ThrowErrno(out_errno_, "write", "standard output");
  throw IoError(err::kDiskFull, "standard output: write failed");
}

}  // namespace orvan::transfers
