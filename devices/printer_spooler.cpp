#include "devices/printer_spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "files/io_error.h"
#include "devices/printer_errors.h"
#include "devices/printer_write.h"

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

}  // namespace

SpoolerPrinter::~SpoolerPrinter() { Finish(); }

void SpoolerPrinter::BeginJob() {
  Finish();  // a job left open is ended without a report
  lines_failed_ = false;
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
  int e = input_ >= 0 ? WritePrinterLine(input_, text) : EPIPE;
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
  const bool ok = Finish();
  if (!ok && !lines_failed_) ThrowPrinterError(err::kDeviceFault, "lp reported a failure", 0);
}

bool SpoolerPrinter::Finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ < 0) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  pid_ = -1;
  return r >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace orvan
