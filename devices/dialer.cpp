#include "devices/dialer.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "devices/child_process.h"
#include "devices/system_devices.h"
#include "files/io_error.h"

namespace orvan {

namespace {

[[noreturn]] void ThrowDialerError(int number, const std::string& what, int errnum) {
  std::string text = "dialer: " + what;
  if (errnum != 0) text += std::string(": ") + std::strerror(errnum);
  throw IoError(number, text);
}

}  // namespace

ProgramDialer::ProgramDialer(std::string program, std::chrono::milliseconds wait)
    : program_(std::move(program)), wait_(wait) {}

ProgramDialer::~ProgramDialer() { SweepStrays(); }

void ProgramDialer::Dial(std::string_view uri, const ReadableWait& wait) {
  SweepStrays();
  const Clock::time_point deadline = Clock::now() + wait_;
  std::string arg0 = program_;
  std::string arg1(uri);
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  // A session of its own: the handler may outlive the program, and the
  // terminal stays the program's.
  const int rc = ChildSpawn(-1, true).Spawn(&pid, argv);
  if (rc != 0) ThrowDialerError(err::kDeviceUnavailable, "cannot start " + program_, rc);

  std::optional<int> status;
  try {
    status = WaitForChild(pid, deadline, wait);
  } catch (...) {
    ReapLater(pid);  // the program ends: the handler is left to its call
    throw;
  }
  if (!status) {
    ReapLater(pid);  // still busy with the call: left to run
    return;
  }
  if (*status == -1) ThrowDialerError(err::kDeviceFault, "lost the handler", ECHILD);
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return;
  if (WIFSIGNALED(*status))
    ThrowDialerError(err::kDeviceFault, program_ + " ended by signal " + std::to_string(WTERMSIG(*status)), 0);
  ThrowDialerError(err::kDeviceFault, program_ + " ended with status " + std::to_string(WEXITSTATUS(*status)), 0);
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
