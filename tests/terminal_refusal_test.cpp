// A terminal the program cannot drive is refused at start-up, before it
// writes anything to the terminal or the folder: an unknown TERM, one that
// cannot address the cursor, and one whose cursor address does not move it.
// The refusal shows TERM so that nothing in it acts on the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// Runs the program with TERM=`term` (and `env`); true when it was refused
// with `shown` as the terminal's name, having written nothing.
::testing::AssertionResult Refused(const std::string& term, const std::string& shown,
                                   std::vector<std::string> env = {}) {
  TempDir dir;
  PtyOptions opt;
  opt.cwd = dir.path();
  opt.env = std::move(env);
  opt.env.push_back("TERM=" + term);
  opt.env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  PtyProcess run({ORVAN_BINARY}, opt);
  const std::optional<int> status = run.Wait(10s);
  const std::string errors = run.errors();
  if (status != 1) return ::testing::AssertionFailure() << "status " << status.value_or(-1);
  if (errors != "orvan: cannot drive this terminal (TERM=" + shown + ")\n") {
    return ::testing::AssertionFailure() << "said " << ::testing::PrintToString(errors);
  }
  if (run.output().find('\033') != std::string::npos) {
    return ::testing::AssertionFailure() << "wrote " << ::testing::PrintToString(run.output());
  }
  if (!std::filesystem::is_empty(dir.path())) return ::testing::AssertionFailure() << "left files";
  return ::testing::AssertionSuccess();
}

TEST(TerminalRefusal, ATerminalThatCannotShowTheScreenIsRefused) {
  struct Case {
    std::string term, shown;
  };
  const Case cases[] = {
      {"dumb", "dumb"},
      {"no-such-terminal", "no-such-terminal"},
      {"", ""},
      // Control characters shown, not sent, as orvan-cards shows them: ESC
      // and the other C0 codes in caret form, CSI as a C1 character or as
      // a byte that is no UTF-8 as \x9b; UTF-8 kept.
      {"\033[2J\033[H", "^[[2J^[[H"},
      {"xterm\nrm", "xterm^Jrm"},
      {"\x9B"
       "2J",
       "\\x9b2J"},
      {"\xC2\x9B"
       "31m",
       "\\x9b31m"},
      {"caf\xC3\xA9\x7F", "caf\xC3\xA9^?"},
      // A long one cut.
      {std::string(10000, 'x'), std::string(64, 'x') + "..."},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Refused(c.term, c.shown)) << ::testing::PrintToString(c.term.substr(0, 20));
  }
}

// An entry whose cursor address expands to nothing, or to the same text
// wherever the cursor should go, cannot draw the screen.
TEST(TerminalRefusal, ACursorAddressThatDoesNotMoveTheCursor) {
  TempDir entries;
  entries.Write("entries.src",
                "orvnocup|cursor address without a position,\n\tclear=\\E[H\\E[J, cup=\\E[H,\n"
                "orvemptycup|cursor address of string parameters,\n\tclear=\\E[H\\E[J, cup=%p1%s%p2%s,\n"
                "orvgoodcup|a cursor address,\n\tclear=\\E[H\\E[J, cup=\\E[%i%p1%d;%p2%dH,\n");
  const std::string compile = "tic -o " + entries.File("ti") + " " + entries.File("entries.src");
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  const std::vector<std::string> env = {"TERMINFO=" + entries.File("ti")};
  EXPECT_TRUE(Refused("orvnocup", "orvnocup", env));
  EXPECT_TRUE(Refused("orvemptycup", "orvemptycup", env));
  // The entries are read: the good one draws.
  TempDir dir;
  PtyOptions opt = QuietRunIn(dir.path());
  opt.env.push_back(env[0]);
  opt.env.emplace_back("TERM=orvgoodcup");
  PtyProcess run({ORVAN_BINARY}, opt);
  EXPECT_TRUE(run.WaitForOutput("(SPACE BAR)", 10s)) << ::testing::PrintToString(run.output());
  run.Kill();
}

}  // namespace
}  // namespace orvan::test
