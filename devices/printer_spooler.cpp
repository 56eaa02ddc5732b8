#include "devices/printer_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "devices/child_process.h"
#include "devices/printer.h"
#include "files/io_error.h"

namespace orvan {

namespace {

// Writes all of `line` to lp's input, waiting at most until `deadline` for
// a spooler that stopped reading. Returns 0 or the errno (ETIMEDOUT).
int WriteBounded(int fd, const std::string& line, Clock::time_point deadline) {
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
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, MillisecondsUntil(deadline));
  }
  return 0;
}

}  // namespace

SpoolerPrinter::~SpoolerPrinter() {
  Finish();
  // What is still running at the end is killed and reaped; one stuck past
  // even that is left to init, which reaps it once the program has ended.
  for (pid_t pid : stopped_) ::kill(pid, SIGKILL);
  for (pid_t pid : stopped_) WaitForChild(pid, Clock::now() + std::chrono::seconds(1));
}

void SpoolerPrinter::BeginJob() {
  Finish();  // a job left open is ended without a report
  ReapStopped();
  lines_failed_ = false;
}

void SpoolerPrinter::ReapStopped() {
  std::erase_if(stopped_, [](pid_t pid) { return WaitForChild(pid, Clock::now()).has_value(); });
}

void SpoolerPrinter::Start() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) ThrowPrinterError(PrinterOpenErrorNumber(errno), "cannot start lp", errno);
  int rc;
  pid_t pid = -1;
  {
    // The arguments are fixed: nothing of a card reaches them.
    char arg0[] = "lp";
    char arg1[] = "-s";
    char* argv[] = {arg0, arg1, nullptr};
    rc = ChildSpawn(fds[0], false).Spawn(&pid, argv);
  }
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    ThrowPrinterError(PrinterOpenErrorNumber(rc), "cannot start lp", rc);
  }
  pid_ = pid;
  input_ = fds[1];
  // Writes wait in poll, bounded, for a spooler that does not read.
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
}

void SpoolerPrinter::PrintLine(std::string_view text) {
  if (pid_ < 0) {
    try {
      Start();
    } catch (const IoError&) {
      lines_failed_ = true;
      throw;
    }
  }
  int e = input_ >= 0 ? WriteBounded(input_, std::string(text) + "\r\n", Clock::now() + limit_) : EPIPE;
  if (e != 0) {
    lines_failed_ = true;
    // lp is gone or stopped reading: the rest of the job fails line by line.
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    ThrowPrinterError(PrinterWriteErrorNumber(e), "write to lp", e);
  }
}

void SpoolerPrinter::EndJob() {
  if (pid_ < 0) return;  // nothing was started: each line has reported
  const End end = Finish();
  if (end == End::kDone || lines_failed_) return;
  if (end == End::kTimedOut)
    ThrowPrinterError(err::kDeviceTimeout, "lp did not finish within " + std::to_string(limit_.count()) + " ms", 0);
  ThrowPrinterError(err::kDeviceFault, "lp reported a failure", 0);
}

SpoolerPrinter::End SpoolerPrinter::Finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ < 0) return End::kDone;
  const pid_t pid = std::exchange(pid_, -1);
  const std::optional<int> status = WaitForChild(pid, Clock::now() + limit_);
  if (!status) {
    // The job is reported as failed, so it must not print later on.
    ::kill(pid, SIGTERM);
    stopped_.push_back(pid);
    return End::kTimedOut;
  }
  // A child gone without a status (-1) counts as a failure.
  return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? End::kDone : End::kFailed;
}

}  // namespace orvan
