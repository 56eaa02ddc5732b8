#include "devices/dialer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "devices/system_devices.h"
#include "files/io_error.h"

extern char** environ;

namespace orvan {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void ThrowDialerError(int number, const std::string& what, int errnum) {
  std::string text = "dialer: " + what;
  if (errnum != 0) text += std::string(": ") + std::strerror(errnum);
  throw IoError(number, text);
}

// Spawn settings for the handler: /dev/null on its three standard streams
// and no other descriptor of the program (a handler may outlive it), a
// process group of its own, the signals the program ignores or catches
// back at their defaults and none blocked.
class DialerSpawn {
 public:
  DialerSpawn() {
    have_actions_ = posix_spawn_file_actions_init(&actions_) == 0;
    have_attr_ = posix_spawnattr_init(&attr_) == 0;
    if (!have_actions_ || !have_attr_) return;
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGCHLD})
      sigaddset(&defaults, sig);
    sigemptyset(&mask);
    ok_ = posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
          posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
          posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
          posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0 &&
          posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
          posix_spawnattr_setsigmask(&attr_, &mask) == 0 &&
          posix_spawnattr_setpgroup(&attr_, 0) == 0 &&
          posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                               POSIX_SPAWN_SETPGROUP) == 0;
  }
  ~DialerSpawn() {
    if (have_actions_) posix_spawn_file_actions_destroy(&actions_);
    if (have_attr_) posix_spawnattr_destroy(&attr_);
  }
  DialerSpawn(const DialerSpawn&) = delete;
  DialerSpawn& operator=(const DialerSpawn&) = delete;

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

// Waits for the child to end, at most until `deadline`, and reaps it.
// Returns its wait status, or nullopt when it still runs at the deadline.
// The wait blocks on a pidfd of the child; where none can be had, it checks
// the child every 20 ms instead.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
  // Through syscall(): Debian 12's <sys/pidfd.h> lacks the C linkage.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  std::optional<int> result;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result = status;
      break;
    }
    if (r < 0 && errno != EINTR) {
      const int e = errno;
      if (pidfd >= 0) ::close(pidfd);
      ThrowDialerError(err::kDeviceFault, "lost the handler", e);
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        ::close(pidfd);
        pidfd = -1;
      }
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return result;
}

}  // namespace

ProgramDialer::ProgramDialer(std::string program, std::chrono::milliseconds wait)
    : program_(std::move(program)), wait_(wait) {}

ProgramDialer::~ProgramDialer() { SweepStrays(); }

void ProgramDialer::Dial(std::string_view uri) {
  SweepStrays();
  const Clock::time_point deadline = Clock::now() + wait_;
  std::string arg0 = program_;
  std::string arg1(uri);
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  int rc;
  {
    DialerSpawn spawn;
    rc = spawn.ok() ? posix_spawnp(&pid, program_.c_str(), spawn.actions(), spawn.attr(), argv,
                                   environ)
                    : ENOMEM;
  }
  if (rc != 0) ThrowDialerError(err::kDeviceUnavailable, "cannot start " + program_, rc);

  const std::optional<int> status = WaitUntil(pid, deadline);
  if (!status) {
    ReapLater(pid);  // still busy with the call: left to run
    return;
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return;
  if (WIFSIGNALED(*status))
    ThrowDialerError(err::kDeviceFault,
                     program_ + " ended by signal " + std::to_string(WTERMSIG(*status)), 0);
  ThrowDialerError(err::kDeviceFault,
                   program_ + " ended with status " + std::to_string(WEXITSTATUS(*status)), 0);
}

// A thread of its own waits for the handler, so that it leaves no zombie
// behind whenever it ends. The thread blocks every signal: the program's
// signals stay with its main thread.
void ProgramDialer::ReapLater(pid_t pid) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread([pid] {
      int status;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    strays_.push_back(pid);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void ProgramDialer::SweepStrays() {
  std::erase_if(strays_, [](pid_t pid) {
    int status;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

std::unique_ptr<Dialer> MakeSystemDialer() {
  const char* program = std::getenv("ORVAN_DIALER");
  if (program == nullptr || *program == '\0') return nullptr;
  return std::make_unique<ProgramDialer>(program);
}

}  // namespace orvan
