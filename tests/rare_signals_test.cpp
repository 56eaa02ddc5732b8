// The rarely sent signals whose default ends a process (SIGUSR1, SIGALRM,
// the real-time ones): caught only once the first frame is out, and held
// blocked until then. One sent at any moment of a start, or at the card
// screen, ends the program with 128 + the signal and the terminal given
// back; none is lost while held.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// What xterm-256color's rmcup writes, the last of what gives the terminal
// back: after the program's last use of the alternate screen.
bool GivenBack(const std::string& out) {
  const size_t entered = out.rfind("\x1b[?1049h");
  return entered == std::string::npos || out.find("\x1b[?1049l", entered) != std::string::npos;
}

TEST(RareSignals, EndTheProgramAtAnyMomentOfAStartAndAtTheCardScreen) {
  const struct {
    int signal;
    const char* name;
  } signals[] = {{SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}, {SIGRTMIN + 2, "SIGRTMIN+2"}};
  // How long after the start the signal is sent: at once (before the
  // handlers, or while the signal is held), during the start, and at the
  // card screen's key wait.
  const std::chrono::microseconds delays[] = {0us, 300us, 1000us, 2000us};
  for (const auto& sig : signals) {
    for (const auto delay : delays) {
      SCOPED_TRACE(std::string(sig.name) + " after " + std::to_string(delay.count()) + " us");
      TempDir dir;
      dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
      PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
      std::this_thread::sleep_for(delay);
      ASSERT_EQ(::kill(run.pid(), sig.signal), 0);
      EXPECT_EQ(run.Wait(20s), 128 + sig.signal) << run.errors();
      EXPECT_TRUE(GivenBack(run.output()));
    }
    SCOPED_TRACE(std::string(sig.name) + " at the card screen");
    TempDir dir;
    dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
    PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
    ASSERT_TRUE(run.WaitForOutput("SPACE BAR", 20s)) << run.errors();
    ASSERT_TRUE(run.WaitUntilIdle(20s));
    ASSERT_EQ(::kill(run.pid(), sig.signal), 0);
    EXPECT_EQ(run.Wait(20s), 128 + sig.signal) << run.errors();
    EXPECT_TRUE(GivenBack(run.output()));
  }
}

}  // namespace
}  // namespace orvan::test
