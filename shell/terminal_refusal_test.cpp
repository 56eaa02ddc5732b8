// A terminal the program cannot drive is refused at start-up, before it
// writes anything to the terminal or the folder: an unknown TERM, and one
// that cannot address the cursor.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/harness.h"
#include "tests/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

TEST(TerminalRefusal, ATerminalThatCannotShowTheScreenIsRefused) {
  for (const char* term : {"dumb", "no-such-terminal", ""}) {
    TempDir dir;
    PtyOptions opt;
    opt.cwd = dir.path();
    opt.env = {std::string("TERM=") + term, "ASAN_OPTIONS=detect_leaks=0"};
    PtyProcess run({ORVAN_BINARY}, opt);
    EXPECT_EQ(run.Wait(10s), 1) << term;
    EXPECT_EQ(run.errors(), std::string("orvan: cannot drive this terminal (TERM=") + term + ")\n");
    EXPECT_EQ(run.output().find("\033["), std::string::npos) << term << ": wrote " << run.output();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << term;
  }
}

}  // namespace
}  // namespace orvan::test
