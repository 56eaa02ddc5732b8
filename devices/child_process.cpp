/*
 * Starts a helper from settings prepared once in the constructor, then waits for it against a
 * steady-clock deadline. A setup step that fails is only remembered, and comes out of Spawn as an
 * error number. The wait alternates a non-blocking waitpid with a sleep in the caller's function:
 * waitpid alone decides whether the child has ended, the sleep just when to look again.
 */
#include "devices/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace orvan {

ChildSpawn::ChildSpawn(int input_fd, bool own_session, int output_fd) {
  have_actions_ = posix_spawn_file_actions_init(&actions_) == 0;
  have_attr_ = posix_spawnattr_init(&attr_) == 0;
  if (!have_actions_ || !have_attr_) return;
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGCHLD})
    sigaddset(&defaults, sig);
  sigemptyset(&mask);
  const bool input_ok = input_fd >= 0
                            ? posix_spawn_file_actions_adddup2(&actions_, input_fd, STDIN_FILENO) == 0
                            : posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
  auto output = [&](int fd) {
    return output_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions_, output_fd, fd) == 0
                          : posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", O_WRONLY, 0) == 0;
  };
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_session) flags |= POSIX_SPAWN_SETSID;
  // The actions run in the child in the order added: closing from descriptor 3 up must come last,
  // or input_fd and output_fd would be gone before they were copied.
  ok_ = input_ok && output(STDOUT_FILENO) && output(STDERR_FILENO) &&
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0 &&
        posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 && posix_spawnattr_setsigmask(&attr_, &mask) == 0 &&
        posix_spawnattr_setflags(&attr_, flags) == 0;
}

ChildSpawn::~ChildSpawn() {
  if (have_actions_) posix_spawn_file_actions_destroy(&actions_);
  if (have_attr_) posix_spawnattr_destroy(&attr_);
}

int ChildSpawn::Spawn(pid_t* pid, char* const argv[]) const {
  if (!ok_) return ENOMEM;
  return posix_spawnp(pid, argv[0], &actions_, &attr_, argv, environ);
}

int MillisecondsUntil(Clock::time_point deadline) {
  // Rounded up, so that 0.4 ms left gives 1 and not a 0 that would make poll return early. A
  // passed deadline becomes 0, since a negative timeout blocks poll without limit.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

bool PollReadable(int fd, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Worked out afresh each round, so interrupting signals do not lengthen the wait.
    const int n = ::poll(&p, 1, MillisecondsUntil(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

std::optional<int> WaitForChild(pid_t pid, Clock::time_point deadline, const ReadableWait& wait) {
  // Through syscall(): Debian 12's <sys/pidfd.h> lacks the C linkage.
  struct PidFd {
    int fd;
    ~PidFd() {
      if (fd >= 0) ::close(fd);
    }
  } pidfd{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;
    // Checked after waitpid, so a child that has already ended yields its status even past the
    // deadline.
    if (Clock::now() >= deadline) return std::nullopt;
    // No pidfd (an old kernel): the child is checked every 10 ms.
    wait(pidfd.fd, pidfd.fd >= 0 ? deadline : std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
  }
}

}  // namespace orvan
