#include "terminal/terminal_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>

namespace orvan {

namespace {

// Every signal whose default action ends the process is caught: the ones
// that end it plainly set a flag (the real-time signals too), the ones
// that dump core restore and re-raise. The rarely sent ones (kLaterSignals
// and the real-time signals) are held blocked from TakeOver to
// CatchLaterSignals, one system call in place of forty before the first
// frame: one that comes meanwhile waits, and then ends the program as at a
// key wait.
constexpr std::array kFirstSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array kLaterSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU};

template <class F>
void ForEachLaterSignal(F f) {
  for (int sig : kLaterSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_active = 0;
termios g_saved_modes{};
bool g_have_modes = false;
int g_wake[2] = {-1, -1};
// Fixed storage, so that the crash handler reads no heap.
std::array<char, kRestoreCapacity> g_restore{};
size_t g_restore_len = 0;
// What SIGCONT sets again.
termios g_program_modes{};
bool g_have_program_modes = false;
std::array<char, 512> g_enter{};
size_t g_enter_len = 0;
volatile sig_atomic_t g_continued = 0;

struct sigaction g_old_actions[NSIG];
struct sigaction g_old_winch {};
bool g_winch_watched = false;
// The later signals this program blocked (not those blocked already when
// it started), and whether their handlers are in.
sigset_t g_held;
bool g_holding = false;
bool g_later_caught = false;
// Job control: SIGTSTP and SIGCONT.
constexpr std::array kJobSignals = {SIGTSTP, SIGCONT};
std::terminate_handler g_old_terminate = nullptr;

void Wake() {
  if (g_wake[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(g_wake[1], &b, 1);
  }
}

void OnTermSignal(int sig) {
  const int saved_errno = errno;
  g_signal = sig;
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  Wake();
  errno = saved_errno;
}

// Only async-signal-safe calls: write, tcsetattr, signal, raise.
void OnCrash(int sig) {
  if (g_active) {
    g_active = 0;
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, g_restore.data(), g_restore_len);
    if (g_have_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Async-signal-safe calls only, as in OnCrash. The terminal is given back,
// and the program stops as SIGTSTP stops it: with the default action, the
// signal unblocked for the moment. It goes on here after SIGCONT.
void OnStop(int sig) {
  const int saved_errno = errno;
  if (g_active) {
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, g_restore.data(), g_restore_len);
    if (g_have_modes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
  }
  struct sigaction stop {};
  struct sigaction mine {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(sig, &stop, &mine);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::raise(sig);  // held back: blocked while its handler runs
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::sigprocmask(SIG_BLOCK, &just_this, nullptr);
  ::sigaction(sig, &mine, nullptr);
  errno = saved_errno;
}

// The shell that continued the program has set its own modes: the
// program's are set again at once, and the key wait repaints.
void OnContinue(int) {
  const int saved_errno = errno;
  if (g_active && g_have_program_modes) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_program_modes);
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, g_enter.data(), g_enter_len);
  }
  g_continued = 1;
  Wake();
  errno = saved_errno;
}

void OnTerminate() {
  GiveBack();
  if (g_old_terminate != nullptr) g_old_terminate();
  std::abort();
}

void AtExit() { GiveBack(); }

}  // namespace

void TakeOver() {
  g_have_modes = ::tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
  g_signal = 0;
  if (g_wake[0] < 0) ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC);
  // No SA_RESTART: a blocked read returns, and the key wait ends the program.
  struct sigaction sa {};
  sa.sa_handler = OnTermSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFirstSignals) sigaction(sig, &sa, &g_old_actions[sig]);
  if (!g_holding && !g_later_caught) {
    // One call: the ones blocked already stay blocked when they are let go.
    sigset_t later, before;
    sigemptyset(&later);
    ForEachLaterSignal([&](int sig) { sigaddset(&later, sig); });
    if (::sigprocmask(SIG_BLOCK, &later, &before) == 0) {
      sigemptyset(&g_held);
      ForEachLaterSignal([&](int sig) {
        if (!sigismember(&before, sig)) sigaddset(&g_held, sig);
      });
      g_holding = true;
    }
  }
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (int sig : kCrashSignals) sigaction(sig, &crash, &g_old_actions[sig]);
  struct sigaction job {};
  sigemptyset(&job.sa_mask);
  job.sa_flags = SA_RESTART;
  job.sa_handler = OnStop;
  sigaction(SIGTSTP, &job, &g_old_actions[SIGTSTP]);
  job.sa_handler = OnContinue;
  sigaction(SIGCONT, &job, &g_old_actions[SIGCONT]);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(AtExit);
    at_exit_registered = true;
  }
  g_old_terminate = std::set_terminate(OnTerminate);
  g_active = 1;
}

bool SetRestoreString(std::string_view restore) {
  g_restore_len = std::min(restore.size(), g_restore.size());
  std::copy_n(restore.begin(), g_restore_len, g_restore.begin());
  return g_restore_len == restore.size();
}

void CatchLaterSignals() {
  if (!g_active || g_later_caught) return;
  struct sigaction sa {};
  sa.sa_handler = OnTermSignal;
  sigemptyset(&sa.sa_mask);
  ForEachLaterSignal([&](int sig) { sigaction(sig, &sa, &g_old_actions[sig]); });
  g_later_caught = true;
  if (g_holding) ::sigprocmask(SIG_UNBLOCK, &g_held, nullptr);
  g_holding = false;
}

void WatchResize() {
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGWINCH, &sa, &g_old_winch) == 0) g_winch_watched = true;
}

void KeepProgramModes(std::string_view enter) {
  g_have_program_modes = ::tcgetattr(STDIN_FILENO, &g_program_modes) == 0;
  g_enter_len = std::min(enter.size(), g_enter.size());
  std::copy_n(enter.begin(), g_enter_len, g_enter.begin());
}

bool TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

int PendingSignal() { return g_signal; }
int WakeFd() { return g_wake[0]; }

void ClearWake() {
  char buf[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

void GiveBack() {
  if (!g_active) return;
  g_active = 0;
  [[maybe_unused]] auto n = ::write(STDOUT_FILENO, g_restore.data(), g_restore_len);
  if (g_have_modes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
  if (g_winch_watched) {
    sigaction(SIGWINCH, &g_old_winch, nullptr);
    g_winch_watched = false;
  }
  for (int sig : kFirstSignals) sigaction(sig, &g_old_actions[sig], nullptr);
  if (g_later_caught) ForEachLaterSignal([](int sig) { sigaction(sig, &g_old_actions[sig], nullptr); });
  g_later_caught = false;
  // One that came while held now takes its default action: the terminal
  // is given back already.
  if (g_holding) ::sigprocmask(SIG_UNBLOCK, &g_held, nullptr);
  g_holding = false;
  for (int sig : kCrashSignals) sigaction(sig, &g_old_actions[sig], nullptr);
  for (int sig : kJobSignals) sigaction(sig, &g_old_actions[sig], nullptr);
  g_have_program_modes = false;
  std::set_terminate(g_old_terminate);
}

}  // namespace orvan
