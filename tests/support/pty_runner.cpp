/*
 * Starts a program on a pseudo-terminal and lets a single-threaded test drive it. The constructor
 * forks and leaves two descriptors, one for the terminal and one for standard error, and Pump
 * moves what arrives on them into output_ and errors_. Nothing reads in the background, so the
 * waiting methods call Pump between their checks; otherwise a program with much to print would
 * block. Once the process is reaped its result stays in status_, and after that its pid must not
 * be used again.
 */
#include "tests/support/pty_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>

namespace orvan::test {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into `strings`, which must stay alive and unchanged until execve. The null at
// the end marks where the list stops.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// An exit with 3 gives 3; an end by SIGTERM (15) gives 128 + 15 = 143, as a shell reports it.
int DecodeStatus(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> args;
  // The full path is needed because execve does not search PATH. setpriv replaces itself with the
  // program, so pid_ still names the program.
  if (options.as_nobody) args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // A later NAME=value replaces an earlier one: getenv finds the first.
  auto set = [&env](const std::string& entry) {
    // The = stays in the name, so that setting TERM= leaves TERMINFO= alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(entry);
  };
  set("TERM=xterm-256color");
  set("ESCDELAY=25");
  // The caller's entries come last, so they win over the TERM and ESCDELAY set above.
  for (const std::string& e : options.env) set(e);
  std::vector<char*> cargs = CStrings(args), cenv = CStrings(env);

  int err_pipe[2];
  // Both ends close at exec, but the copy dup2 makes on descriptor 2 does not inherit the flag and
  // stays open as the program's standard error.
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    ::dup2(err_pipe[1], STDERR_FILENO);
    // Status 126 means the folder could not be entered, 127 that the program could not be started.
    // _exit keeps the child from flushing buffers copied from the test process.
    if (::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    ::execve(cargs[0], cargs.data(), cenv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  // Both descriptors are made non-blocking below, because the read loops run until nothing is left
  // and would otherwise hang there.
  err_ = err_pipe[0];
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  ::fcntl(err_, F_SETFL, O_NONBLOCK);
}

PtyProcess::~PtyProcess() {
  if (!status_) Kill();
  if (master_ >= 0) ::close(master_);
  if (err_ >= 0) ::close(err_);
}

bool PtyProcess::WaitUntilRead(std::chrono::milliseconds limit) {
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return false;
  // The terminal's own side tells how much input waits for the program.
  const int slave = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) return false;
  const auto deadline = Clock::now() + limit;
  bool taken = false;
  while (!taken && Clock::now() < deadline) {
    int pending = 0;
    taken = ::ioctl(slave, FIONREAD, &pending) == 0 && pending == 0;
    // Output is taken while waiting: a program blocked on a full terminal would never come to read
    // its input.
    if (!taken) Pump(std::chrono::milliseconds(2));
  }
  ::close(slave);
  return taken;
}

namespace {

// True while the process is blocked in poll or ppoll with no time-out, read
// from /proc/PID/syscall ("7 fds nfds timeout ..." on x86-64).
bool BlockedWithoutTimeout(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long long number = -1;
  if (!(in >> number)) return false;  // "running", or gone
  std::string args[4];
  for (std::string& a : args) in >> a;
  auto arg = [&](int i) { return std::stoull(args[i], nullptr, 16); };
  // stoull throws on a missing or malformed field, which then counts as not blocked.
  try {
    // The timeout is a 32-bit int shown as a whole register, so -1 may come with or without its
    // upper half set; the mask accepts both.
    if (number == SYS_poll) return (arg(2) & 0xffffffffu) == 0xffffffffu;  // timeout -1
    if (number == SYS_ppoll) return arg(2) == 0;                           // no timespec
  } catch (const std::exception&) {
  }
  return false;
}

// The number of read calls the process has made (/proc/PID/io), -1 when gone.
long long ReadCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

}  // namespace

bool PtyProcess::WaitUntilIdle(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // Bytes just written may not have reached the program's side yet, when it
  // still waits from before them: it must have read since they were sent.
  const long long reads_before = sent_at_reads_;
  int idle_checks = 0;
  while (Clock::now() < deadline) {
    int pending = 0;
    // If Send noted 40 read calls, the count must reach 41. A process that is gone gives -1, which
    // is never above the noted value.
    const bool read_all = ReadCalls(pid_) > reads_before && PendingInput(&pending) && pending == 0;
    // The facts are sampled one after another, not at one instant, so two good checks in a row are
    // asked for and one bad check starts the count again.
    idle_checks = read_all && BlockedWithoutTimeout(pid_) ? idle_checks + 1 : 0;
    if (idle_checks >= 2) return true;
    Pump(std::chrono::milliseconds(2));
  }
  return false;
}

bool PtyProcess::PendingInput(int* pending) const {
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return false;
  // O_NOCTTY keeps the test process from taking this terminal as its controlling one.
  const int slave = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) return false;
  const bool ok = ::ioctl(slave, FIONREAD, pending) == 0;
  ::close(slave);
  return ok;
}

void PtyProcess::Send(std::string_view bytes) {
  // Noted before the first write: a program that reads at once would otherwise have its read
  // counted as an old one, and WaitUntilIdle would wait for another.
  sent_at_reads_ = ReadCalls(pid_);
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (done < bytes.size() && Clock::now() < deadline) {
    // The write may take only part of the bytes, or none while the terminal's input queue is full;
    // `done` marks where to go on until the deadline.
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;  // the program has gone
    } else {
      Pump(std::chrono::milliseconds(5));  // let the program read what was sent
    }
  }
}

void PtyProcess::Pump(std::chrono::milliseconds limit) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (::poll(fds, 2, static_cast<int>(limit.count())) <= 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    // Ends on EAGAIN when all is read, or on an error once the program's side is closed.
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
  }
  DrainErrors();
}

void PtyProcess::DrainErrors() {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(err_, buf, sizeof buf);
    if (n <= 0) break;
    errors_.append(buf, static_cast<size_t>(n));
  }
}

// The search covers all output since the start, so text shown before the call counts too.
bool PtyProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  size_t from = 0;
  while (output_.find(text, from) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    // Steps back by the text's length, as it may arrive in two reads: with 100 bytes held and a
    // text of 12, the next search starts at 88.
    from = output_.size() > text.size() ? output_.size() - text.size() : 0;
    Pump(std::chrono::milliseconds(10));
    if (!status_) {
      int ws = 0;
      if (::waitpid(pid_, &ws, WNOHANG) == pid_) {
        // waitpid hands over a status only once, so it is kept here for Wait and Kill.
        status_ = DecodeStatus(ws);
        Pump(std::chrono::milliseconds(0));
        return output_.find(text) != std::string::npos;
      }
    }
  }
  return true;
}

// The end of the process is not looked at: a condition that can no longer come true runs to the
// limit.
bool PtyProcess::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    Pump(std::chrono::milliseconds(10));
  }
  return true;
}

std::optional<int> PtyProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!status_) {
    int ws = 0;
    pid_t r = ::waitpid(pid_, &ws, WNOHANG);
    if (r == pid_) {
      status_ = DecodeStatus(ws);
      break;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    Pump(std::chrono::milliseconds(10));
  }
  // Last output may still lie in the terminal and the pipe after the process has ended.
  Pump(std::chrono::milliseconds(0));
  DrainErrors();
  return status_;
}

void PtyProcess::Kill() {
  // A reaped pid may already belong to another process, and kill with -1 would signal every
  // process it may reach.
  if (status_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int ws = 0;
  while (::waitpid(pid_, &ws, 0) < 0 && errno == EINTR) {
  }
  status_ = DecodeStatus(ws);
}

std::string PtyProcess::errors() {
  DrainErrors();
  return errors_;
}

}  // namespace orvan::test
