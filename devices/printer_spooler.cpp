#include "devices/printer_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "files/io_error.h"
#include "devices/printer.h"

extern char** environ;

namespace orvan {

namespace {

// Spawn settings for lp: standard input from the pipe, output and errors
// to /dev/null, and the signals the program ignores or blocks given back
// their defaults, so lp dies of a broken pipe like any command would.
class SpawnSetup {
 public:
  explicit SpawnSetup(int input_fd) {
    have_actions_ = posix_spawn_file_actions_init(&actions_) == 0;
    have_attr_ = posix_spawnattr_init(&attr_) == 0;
    if (!have_actions_ || !have_attr_) return;
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN})
      sigaddset(&defaults, sig);
    sigemptyset(&mask);
    ok_ = posix_spawn_file_actions_adddup2(&actions_, input_fd, STDIN_FILENO) == 0 &&
          posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
          posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
          posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
          posix_spawnattr_setsigmask(&attr_, &mask) == 0 &&
          posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  }
  ~SpawnSetup() {
    if (have_actions_) posix_spawn_file_actions_destroy(&actions_);
    if (have_attr_) posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool have_actions_ = false;
  bool have_attr_ = false;
  bool ok_ = false;
};

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

// Waits for the child to end, at most until `deadline`, and reaps it.
// Returns false (the child still running, not reaped) on time-out.
bool WaitForChild(pid_t pid, Clock::time_point deadline, int* status) {
  // A pidfd becomes readable when the child ends: the wait sleeps in poll.
  *status = -1;  // a child gone without a status counts as a failure
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    pid_t r = ::waitpid(pid, status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) {
      if (pidfd >= 0) ::close(pidfd);
      return true;
    }
    if (r == 0 && Clock::now() >= deadline) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      ::poll(&p, 1, MillisecondsUntil(deadline));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no pidfd: old kernel
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return false;
}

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
  for (pid_t pid : stopped_) {
    int status;
    WaitForChild(pid, Clock::now() + std::chrono::seconds(1), &status);
  }
}

void SpoolerPrinter::BeginJob() {
  Finish();  // a job left open is ended without a report
  ReapStopped();
  lines_failed_ = false;
}

void SpoolerPrinter::ReapStopped() {
  std::erase_if(stopped_, [](pid_t pid) {
    int status;
    return WaitForChild(pid, Clock::now(), &status);
  });
}

void SpoolerPrinter::Start() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    ThrowPrinterError(PrinterOpenErrorNumber(errno), "cannot start lp", errno);
  int rc;
  pid_t pid = -1;
  {
    SpawnSetup setup(fds[0]);
    // The arguments are fixed: nothing of a card reaches them.
    char arg0[] = "lp";
    char arg1[] = "-s";
    char* argv[] = {arg0, arg1, nullptr};
    rc = setup.ok() ? posix_spawnp(&pid, "lp", setup.actions(), setup.attr(), argv, environ)
                    : ENOMEM;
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
  int e = input_ >= 0 ? WriteBounded(input_, std::string(text) + "\r\n", Clock::now() + limit_)
                      : EPIPE;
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
    ThrowPrinterError(err::kDeviceTimeout,
                      "lp did not finish within " + std::to_string(limit_.count()) + " ms", 0);
  ThrowPrinterError(err::kDeviceFault, "lp reported a failure", 0);
}

SpoolerPrinter::End SpoolerPrinter::Finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ < 0) return End::kDone;
  const pid_t pid = std::exchange(pid_, -1);
  int status = 0;
  if (!WaitForChild(pid, Clock::now() + limit_, &status)) {
    // The job is reported as failed, so it must not print later on.
    ::kill(pid, SIGTERM);
    stopped_.push_back(pid);
    return End::kTimedOut;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::kDone : End::kFailed;
}

}  // namespace orvan
