#pragma once
// The helper programs the devices run (the lp spooler, a phone handler):
// how they are started and how long they are waited for.
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace orvan {

using Clock = std::chrono::steady_clock;

// Spawn settings: standard input from `input_fd` (or /dev/null when it is
// -1), output and errors to `output_fd` (or /dev/null when it is -1), no
// other descriptor of the program, the signals the program ignores, catches
// or blocks given back their defaults, and with `own_session` a session of
// its own: a process group of its own and no controlling terminal (for a
// child that may outlive the program and must neither get the terminal's
// signals nor reach the terminal through /dev/tty).
class ChildSpawn {
 public:
  ChildSpawn(int input_fd, bool own_session, int output_fd = -1);
  ~ChildSpawn();
  ChildSpawn(const ChildSpawn&) = delete;
  ChildSpawn& operator=(const ChildSpawn&) = delete;

  // posix_spawnp of argv[0] found on PATH; 0 or the error number.
  int Spawn(pid_t* pid, char* const argv[]) const;

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool have_actions_ = false;
  bool have_attr_ = false;
  bool ok_ = false;
};

// Blocks until `fd` is readable (true) or `deadline` passes (false); a
// negative `fd` only waits for the deadline.
using ReadableWait = std::function<bool(int fd, Clock::time_point deadline)>;
// That wait with poll alone.
bool PollReadable(int fd, Clock::time_point deadline);

// Waits for the child to end, at most until `deadline`, and reaps it.
// Returns its wait status (-1 when it cannot be waited for at all), or
// nullopt when it still runs at the deadline. The wait sleeps in `wait` on
// a pidfd of the child; without one it checks the child every 10 ms. What
// `wait` throws goes on to the caller, the child left running.
std::optional<int> WaitForChild(pid_t pid, Clock::time_point deadline, const ReadableWait& wait = PollReadable);

// What is left of the time until `deadline`, in whole milliseconds, for poll.
int MillisecondsUntil(Clock::time_point deadline);

}  // namespace orvan
