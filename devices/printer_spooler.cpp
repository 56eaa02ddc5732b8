#include "devices/printer_spooler.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "devices/child_process.h"
#include "devices/printer.h"
#include "files/io_error.h"

namespace orvan {

namespace {

// Writes all of `line` to lp's input, waiting at most until `deadline` for
// a spooler that stopped reading. The wait is `wait` on `room`, a
// descriptor readable while the input has room (an epoll of it), so that
// the printer's wait is the one the program's console gives. Returns 0 or
// the errno (ETIMEDOUT).
int WriteBounded(int fd, int room, const std::string& line, Clock::time_point deadline, const ReadableWait& wait) {
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return errno;
    if (Clock::now() >= deadline) return ETIMEDOUT;
    wait(room, deadline);
  }
  return 0;
}

}  // namespace

SpoolerPrinter::~SpoolerPrinter() {
  wait_ = PollReadable;  // whatever console the jobs waited through may be gone
  Finish(limit_);
  // What is still running at the end is killed and reaped; one stuck past
  // even that is left to init, which reaps it once the program has ended.
  for (pid_t pid : stopped_) ::kill(pid, SIGKILL);
  for (pid_t pid : stopped_) WaitForChild(pid, Clock::now() + std::chrono::seconds(1));
}

void SpoolerPrinter::BeginJob() {
  Finish(limit_);  // a job left open is ended without a report
  ReapStopped();
  lines_failed_ = false;
  job_error_ = 0;
  job_report_.clear();
}

void SpoolerPrinter::ReapStopped() {
  std::erase_if(stopped_, [](pid_t pid) { return WaitForChild(pid, Clock::now()).has_value(); });
}

void SpoolerPrinter::Start() {
  // lp's words are kept for the report; without room for them it still
  // prints, with them on /dev/null.
  words_ = std::make_unique<MemoryFile>("lp-words");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) ThrowPrinterError(PrinterOpenErrorNumber(errno), "cannot start lp", errno);
  int rc;
  pid_t pid = -1;
  {
    // The arguments are fixed: nothing of a card reaches them.
    char arg0[] = "lp";
    char arg1[] = "-s";
    char* argv[] = {arg0, arg1, nullptr};
    rc = ChildSpawn(fds[0], false, words_->fd()).Spawn(&pid, argv);
  }
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    std::string what = std::string("printer: cannot start lp: ") + std::strerror(rc);
    if (rc == ENOENT) what += std::string("; ") + kLpPackageHint;
    throw IoError(PrinterOpenErrorNumber(rc), what);
  }
  pid_ = pid;
  input_ = fds[1];
  // Writes wait, bounded, for a spooler that does not read: on an epoll of
  // the input, readable while the input has room.
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  room_ = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event want{};
  want.events = EPOLLOUT;
  if (room_ < 0 || ::epoll_ctl(room_, EPOLL_CTL_ADD, input_, &want) != 0) {
    const int e = errno;
    Abandon(true);
    ThrowPrinterError(PrinterOpenErrorNumber(e), "cannot wait for lp", e);
  }
}

void SpoolerPrinter::PrintLine(std::string_view text) {
  if (job_error_ != 0) {
    lines_failed_ = true;
    throw IoError(job_error_, job_report_);
  }
  if (pid_ < 0) {
    try {
      Start();
    } catch (const IoError&) {
      lines_failed_ = true;
      throw;
    }
  }
  int e;
  try {
    e = WriteBounded(input_, room_, PrintText(text, charset_) + "\r\n", Clock::now() + limit_, wait_);
  } catch (...) {
    // The program ends in the wait: the job, cut short, must not print.
    Abandon(true);
    throw;
  }
  if (e == 0) return;
  lines_failed_ = true;
  // lp closed its input (it has ended or is ending: its end says why) or
  // stopped reading (it is stopped at once). The rest of the job fails line
  // by line with the same report.
  const End end = Finish(e == ETIMEDOUT ? std::chrono::milliseconds(0) : limit_);
  job_error_ = PrinterWriteErrorNumber(e);
  if (e == ETIMEDOUT)
    job_report_ = "printer: lp took no more lines within " + std::to_string(limit_.count()) + " ms";
  else if (end == End::kFailed)
    job_report_ = "printer: " + FailureReport();
  else
    job_report_ = std::string("printer: write to lp: ") + std::strerror(e);
  throw IoError(job_error_, job_report_);
}

void SpoolerPrinter::EndJob() {
  if (pid_ < 0) return;  // nothing was started, or the job failed: each line has reported
  const End end = Finish(limit_);
  if (end == End::kDone || lines_failed_) return;
  if (end == End::kTimedOut)
    ThrowPrinterError(err::kDeviceTimeout, "lp did not finish within " + std::to_string(limit_.count()) + " ms", 0);
  throw IoError(err::kDeviceFault, "printer: " + FailureReport());
}

std::string SpoolerPrinter::FailureReport() const {
  const std::string words = OneLine(words_ ? words_->Read(4096) : std::string());
  // lp names itself ("lp: No default destination"); a stand-in may not.
  if (!words.empty()) return words.rfind("lp:", 0) == 0 ? words : "lp: " + words;
  if (status_ != -1 && WIFEXITED(status_)) return "lp ended with status " + std::to_string(WEXITSTATUS(status_));
  if (status_ != -1 && WIFSIGNALED(status_)) return "lp ended by signal " + std::to_string(WTERMSIG(status_));
  return "lp could not be waited for";
}

void SpoolerPrinter::CloseInput() {
  if (input_ >= 0) ::close(input_);
  if (room_ >= 0) ::close(room_);
  input_ = room_ = -1;
}

void SpoolerPrinter::Abandon(bool stop) {
  CloseInput();
  if (pid_ < 0) return;
  const pid_t pid = std::exchange(pid_, -1);
  if (!stop) return;  // the whole job is with lp: left to print it
  ::kill(pid, SIGTERM);
  stopped_.push_back(pid);
}

SpoolerPrinter::End SpoolerPrinter::Finish(std::chrono::milliseconds wait) {
  CloseInput();
  if (pid_ < 0) return End::kDone;
  std::optional<int> status;
  try {
    status = WaitForChild(pid_, Clock::now() + wait, wait_);
  } catch (...) {
    // The program ends in the wait for a job lp has whole.
    Abandon(false);
    throw;
  }
  const pid_t pid = std::exchange(pid_, -1);
  if (!status) {
    // The job is reported as failed, so it must not print later on.
    ::kill(pid, SIGTERM);
    stopped_.push_back(pid);
    return End::kTimedOut;
  }
  status_ = *status;
  // A child gone without a status (-1) counts as a failure.
  return status_ != -1 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0 ? End::kDone : End::kFailed;
}

}  // namespace orvan
