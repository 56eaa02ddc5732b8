// The phone handler as a real process: stand-in handler scripts that record
// what they were given and how they were started.
#include "devices/dialer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/system_devices.h"
#include "files/io_error.h"
#include "tests/support/dialer_scripts.h"
#include "tests/support/scoped_env.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The error number a dial raised, 0 for none.
int DialError(Dialer& dialer, std::string_view uri) {
  try {
    dialer.Dial(uri);
    return 0;
  } catch (const IoError& e) {
    return e.number();
  }
}

// The state letter of a process in /proc ('Z' for a zombie), or 0 when
// there is no such process any more.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// Waits for a condition to hold, checking every 10 ms, for at most `limit`.
template <class F>
bool Eventually(F&& holds, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!holds()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The descriptors of a process listing (ls -l /proc/PID/fd) that lead
// anywhere other than /dev/null, the handler's own script or the listing.
std::vector<std::string> StrayDescriptors(const std::string& listing, const std::string& script,
                                          const std::string& listing_file) {
  std::vector<std::string> strays;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    if (target != "/dev/null" && target != script && target != listing_file) strays.push_back(line);
  }
  return strays;
}

TEST(ProgramDialer, GivesTheUriAsTheOnlyArgumentOnDevNullInASessionOfItsOwn) {
  DialerScripts bin;
  const std::string fds = bin.dir.File("fds");
  const std::string handler =
      bin.Write("handler", "printf '%s\\n' \"$#\" \"$@\" >> '" + bin.Log() +
                               "'\n"
                               "echo \"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\""
                               " >> '" +
                               bin.Log() +
                               "'\n"
                               "[ \"$(cut -d' ' -f5,6 /proc/$$/stat)\" = \"$$ $$\" ] && echo own session >> '" +
                               bin.Log() +
                               "'\n"
                               "[ \"$(cut -d' ' -f7 /proc/$$/stat)\" = 0 ] && echo no terminal >> '" +
                               bin.Log() +
                               "'\n"
                               "ls -l /proc/$$/fd > '" +
                               fds +
                               "'\n"
                               "exit 0");
  // A descriptor of the program that would pass to a child: the handler
  // must not get it.
  int leaky[2];
  ASSERT_EQ(::pipe(leaky), 0);
  ProgramDialer dialer(handler);  // the full ten seconds
  const auto start = Clock::now();
  EXPECT_EQ(DialError(dialer, "tel:12125550100"), 0);
  EXPECT_LT(Clock::now() - start, 5s);  // the wait ends when the handler does
  ::close(leaky[0]);
  ::close(leaky[1]);
  EXPECT_EQ(bin.Logged(), "1\ntel:12125550100\n/dev/null /dev/null /dev/null\nown session\nno terminal\n");
  const std::string listing = bin.dir.Read("fds");
  EXPECT_NE(listing.find("/dev/null"), std::string::npos) << listing;
  EXPECT_EQ(StrayDescriptors(listing, handler, fds), std::vector<std::string>{}) << listing;
}

TEST(ProgramDialer, AHandlerThatCannotStartOrFailsIsADeviceError) {
  DialerScripts bin;
  bin.dir.Write("not-executable", "#!/bin/sh\nexit 0\n");
  struct Case {
    std::string program;
    int number;
  };
  const Case cases[] = {
      {bin.Write("exits-1", "exit 1"), err::kDeviceFault},
      {bin.Write("killed", "kill -KILL $$"), err::kDeviceFault},
      {bin.dir.File("no-such-handler"), err::kDeviceUnavailable},
      {"orvan-no-such-handler-on-path", err::kDeviceUnavailable},
      {bin.dir.File("not-executable"), err::kDeviceUnavailable},
      {bin.dir.path(), err::kDeviceUnavailable},  // a folder
  };
  for (const Case& c : cases) {
    ProgramDialer dialer(c.program, 2s);
    const int number = DialError(dialer, "tel:5550100");
    EXPECT_EQ(number, c.number) << c.program;
    EXPECT_TRUE(IsDeviceError(number)) << c.program;
  }
  ProgramDialer succeeds(bin.Write("exits-0", "exit 0"), 2s);
  EXPECT_EQ(DialError(succeeds, "tel:5550100"), 0);
}

TEST(ProgramDialer, AHandlerStillRunningAtTheDeadlineRunsOnAndIsReapedWhenItEnds) {
  DialerScripts bin;
  const std::string handler =
      bin.Write("slow", "echo $$ > '" + bin.dir.File("pid") + "'\nsleep 1\n: > '" + bin.dir.File("done") + "'");
  ProgramDialer dialer(handler, 200ms);
  const auto start = Clock::now();
  EXPECT_EQ(DialError(dialer, "tel:5550100"), 0);  // counted as placed
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 900ms);

  ASSERT_TRUE(Eventually([&] { return bin.dir.Exists("pid"); }, 5s));
  const pid_t pid = std::stoi(bin.dir.Read("pid"));
  const char state = ProcessState(pid);
  EXPECT_TRUE(state != 0 && state != 'Z') << state;                     // left running
  EXPECT_TRUE(Eventually([&] { return bin.dir.Exists("done"); }, 5s));  // not killed
  // Once it has ended it is reaped: no zombie stays behind.
  EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == 0; }, 5s)) << ProcessState(pid);
}

TEST(SystemDialer, OrvanDialerNamesTheHandlerOnPath) {
  {
    ScopedEnv unset("ORVAN_DIALER", std::nullopt);
    EXPECT_EQ(MakeSystemDialer(), nullptr);
  }
  {
    ScopedEnv empty("ORVAN_DIALER", "");
    EXPECT_EQ(MakeSystemDialer(), nullptr);
  }
  DialerScripts bin;
  bin.Recorder("my-phone");
  const char* path = std::getenv("PATH");
  ScopedEnv on_path("PATH", bin.dir.path() + ":" + (path ? path : "/usr/bin:/bin"));
  ScopedEnv named("ORVAN_DIALER", "my-phone");
  std::unique_ptr<Dialer> dialer = MakeSystemDialer();
  ASSERT_NE(dialer, nullptr);
  EXPECT_EQ(DialError(*dialer, "tel:+44*20#"), 0);
  EXPECT_EQ(bin.Logged(), "1\ntel:+44*20#\n");
}

}  // namespace
}  // namespace orvan::test
